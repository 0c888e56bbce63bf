/*
 * Checks the archive server editor dialog. For a DIMSE server, a DICOMweb server with a user and
 * password, and one with a token, the dialog's server() gives back exactly the server it was built
 * from. Switching the kind to DICOMweb drops the called AE title and host, and a name of only
 * spaces disables Ok.
 */
#include "app/ArchiveServerDialog.h"

#include "tests/network/ArchiveServers.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

TEST(ArchiveServerDialogTest, GivesBackTheServerItShowsAndOnlyTheFieldsOfItsKind) {
    const ArchiveServer dimse =
        servers::dimse(QStringLiteral("PACS"), QStringLiteral("PACS_AE"), QStringLiteral("pacs.example.org"), 11112);
    ArchiveServer basic = servers::dicomWeb(QStringLiteral("Web"), QStringLiteral("https://archive.example.org/dicom-web"));
    basic.user = QStringLiteral("alice");
    basic.secret = QStringLiteral("pa:ss");
    ArchiveServer token = basic;
    token.user.clear();
    token.secret = QStringLiteral("eyJ.token");
    token.secretIsToken = true;
    for (const ArchiveServer& server : {dimse, basic, token}) {
        const ArchiveServerDialog dialog(server);
        EXPECT_EQ(dialog.server(), server) << server.name.toStdString();
    }

    // Turned into a DICOMweb server, the DIMSE fields are not kept.
    ArchiveServerDialog dialog(dimse);
    // Index 1 of the serverKind combo is DICOMweb, as the check of turned.kind shows.
    dialog.findChild<QComboBox*>(QStringLiteral("serverKind"))->setCurrentIndex(1);
    dialog.findChild<QLineEdit*>(QStringLiteral("baseURL"))->setText(basic.baseURL);
    const ArchiveServer turned = dialog.server();
    EXPECT_EQ(turned.kind, ArchiveServer::Kind::DicomWeb);
    EXPECT_TRUE(turned.calledAETitle.isEmpty() && turned.host.isEmpty());
    EXPECT_EQ(turned.baseURL, basic.baseURL);

    // No name, no server.
    dialog.findChild<QLineEdit*>(QStringLiteral("serverName"))->setText(QStringLiteral("  "));
    EXPECT_FALSE(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled());
}

}  // namespace
