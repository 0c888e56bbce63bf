/*
 * Tests the saved list of archive servers against the ArchiveServers key of the user defaults,
 * which SetUp clears so each test starts with none. put and remove write the settings at once, and
 * a later list built on a new Keyring reads the same servers back. With no keyring running, a
 * secret is written into its server's settings entry, and secretsInSettings is true only while
 * some server has one. An entry marked secretInKeyring keeps that mark through later saves until a
 * new password replaces it.
 */
#include "app/ArchiveServerList.h"

#include "kit/core/UserDefaults.h"
#include "tests/network/ArchiveServers.h"

#include <gtest/gtest.h>

namespace {

// A DIMSE server used as the first entry in several tests.
ArchiveServer dimse() {
    return servers::dimse(QStringLiteral("PACS"), QStringLiteral("PACS_AE"), QStringLiteral("pacs.example.org"), 11112);
}

// A DICOMweb server at a fixed base URL; the user, secret and token flag vary from case to case,
// and empty strings mean none.
ArchiveServer web(const QString& name, const QString& user, const QString& secret, bool token) {
    ArchiveServer s = servers::dicomWeb(name, QStringLiteral("https://archive.example.org/dicom-web"));
    s.user = user;
    s.secret = secret;
    s.secretIsToken = token;
    return s;
}

// What the settings file holds for the servers, as a later start reads it.
QVariantList keptEntries() { return kit::UserDefaults::standard().objectForKey(QStringLiteral("ArchiveServers")).toList(); }

class ArchiveServerListTest : public testing::Test {
protected:
    void SetUp() override { kit::UserDefaults::standard().removeObjectForKey(QStringLiteral("ArchiveServers")); }
    // Short: no keyring runs under the tests, and each list asks it once.
    Keyring keyring_{500};
};

TEST_F(ArchiveServerListTest, ServersAreKeptAndReadBackByALaterList) {
    const std::vector<ArchiveServer> servers{dimse(), web(QStringLiteral("Web, basic"), QStringLiteral("alice"), QStringLiteral("pa:ss"), false),
                                             web(QStringLiteral("Web, token"), {}, QStringLiteral("eyJ.token"), true),
                                             web(QStringLiteral("Web, open"), {}, {}, false)};
    {
        // The list lives only in this block, so it is gone before the later list reads; the
        // servers must come from the settings, not from memory.
        ArchiveServerList list(keyring_);
        for (const ArchiveServer& s : servers)
            list.put(s);
    }
    Keyring again{500};
    const ArchiveServerList later(again);
    EXPECT_EQ(later.servers(), servers);
    // True because the basic and token servers have secrets that went into the settings.
    EXPECT_TRUE(later.secretsInSettings());
}

TEST_F(ArchiveServerListTest, WithoutAKeyringSecretsGoToTheSettingsAndOnlyThen) {
    ArchiveServerList list(keyring_);
    list.put(dimse());
    EXPECT_FALSE(list.secretsInSettings()) << "nothing secret to keep";
    list.put(web(QStringLiteral("Web"), QStringLiteral("alice"), QStringLiteral("s3cret"), false));
    EXPECT_FALSE(keyring_.available()) << "the tests run without a keyring";
    EXPECT_TRUE(list.secretsInSettings());
    const QVariantList entries = keptEntries();
    ASSERT_EQ(entries.size(), 2);
    // The DIMSE entry has no secret key at all, not an empty one.
    EXPECT_FALSE(entries[0].toMap().contains(QStringLiteral("secret")));
    EXPECT_EQ(entries[1].toMap().value(QStringLiteral("secret")).toString(), QStringLiteral("s3cret"));
    // Once the password goes, so does the warning.
    list.put(web(QStringLiteral("Web"), QStringLiteral("alice"), {}, false));
    EXPECT_FALSE(list.secretsInSettings());
    EXPECT_FALSE(keptEntries()[1].toMap().contains(QStringLiteral("secret")));
}

TEST_F(ArchiveServerListTest, ASecretTheKeyringDoesNotGiveIsNotLostWhenTheListIsSaved) {
    QVariantMap kept;
    kept.insert(QStringLiteral("name"), QStringLiteral("Web"));
    kept.insert(QStringLiteral("kind"), QStringLiteral("dicomweb"));
    kept.insert(QStringLiteral("baseURL"), QStringLiteral("https://archive.example.org/dicom-web"));
    kept.insert(QStringLiteral("user"), QStringLiteral("alice"));
    // An entry that says its password is in the keyring and holds none itself.
    kept.insert(QStringLiteral("secretInKeyring"), true);
    kit::UserDefaults::standard().setObject(QVariantList{kept}, QStringLiteral("ArchiveServers"));
    ArchiveServerList list(keyring_);
    ASSERT_EQ(list.servers().size(), 1u);
    EXPECT_TRUE(list.servers()[0].secret.isEmpty()) << "no keyring answered";
    // Putting another server saves the whole list, and the first entry must be written back still
    // marked, since its empty secret came from a keyring that did not answer.
    list.put(dimse());
    EXPECT_TRUE(keptEntries()[0].toMap().value(QStringLiteral("secretInKeyring")).toBool())
        << "still pointing to the keyring after a save";
    // A password given again replaces it.
    list.put(web(QStringLiteral("Web"), QStringLiteral("alice"), QStringLiteral("new"), false));
    EXPECT_EQ(keptEntries()[0].toMap().value(QStringLiteral("secret")).toString(), QStringLiteral("new"));
    EXPECT_FALSE(keptEntries()[0].toMap().contains(QStringLiteral("secretInKeyring")));
}

TEST_F(ArchiveServerListTest, PutReplacesByNameReplaceRenamesAndRemoveForgets) {
    ArchiveServerList list(keyring_);
    list.put(dimse());
    ArchiveServer moved = dimse();
    // Same name with a new port: put replaces the entry instead of adding a second one.
    moved.port = 104;
    list.put(moved);
    ASSERT_EQ(list.servers().size(), 1u);
    EXPECT_EQ(list.servers()[0].port, 104);
    ArchiveServer renamed = moved;
    renamed.name = QStringLiteral("Old PACS");
    // replace goes by index, so the entry can change its name, and the old name is then no longer
    // found.
    list.replace(0, renamed);
    EXPECT_EQ(list.indexOf(QStringLiteral("PACS")), -1);
    EXPECT_EQ(list.indexOf(QStringLiteral("Old PACS")), 0);
    list.put(web(QStringLiteral("Web"), {}, {}, false));
    // Removes Old PACS, so the later list finds only Web.
    list.remove(0);
    Keyring again{500};
    const ArchiveServerList later(again);
    ASSERT_EQ(later.servers().size(), 1u);
    EXPECT_EQ(later.servers()[0].name, QStringLiteral("Web"));
}

}  // namespace
