/*
 * Turns the image records of a DICOMDIR into paths of existing files below the DICOMDIR's folder.
 * findDicomDirectory looks for the DICOMDIR in the opened folder and then in its parent.
 * readDicomDirectory walks the record sequence, refuses IDs whose components could climb out,
 * keeps only records inside the chosen folder, and resolves each ID through a
 * CaseInsensitiveLookup that lists each folder at most once. Every IMAGE record ends in files,
 * missing or refused, except one with usable components that lies outside the chosen folder.
 */
#include "loading/series/DicomDirectory.h"

#include "loading/dicom/DicomFileLoad.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcsequen.h>

namespace {

const QLatin1String kDicomDirName("DICOMDIR");

// The components of a referenced file ID; empty when one of them could lead elsewhere than
// down from the DICOMDIR's folder.
QStringList safeComponents(DcmItem& record) {
    QStringList components;
    DcmElement* id = nullptr;
    // An absent Referenced File ID gives an empty list, which the caller counts as refused, just
    // like an unsafe one.
    if (record.findAndGetElement(DCM_ReferencedFileID, id).bad() || !id)
        return components;
    // Each value of the multi-valued element is one component: "IMAGES\IM0001" gives {"IMAGES",
    // "IM0001"}.
    for (unsigned long k = 0; k < id->getVM(); ++k) {
        OFString value;
        if (id->getOFString(value, k).bad())
            return {};
        const QString component = QString::fromLatin1(value.c_str()).trimmed();
        // The whole ID is refused, not just this component, because dropping a ".." and keeping
        // the rest would name a different file.
        if (component.isEmpty() || component == QLatin1String(".") || component == QLatin1String("..") ||
            component.contains(QLatin1Char('/')) || component.contains(QLatin1Char('\\')))
            return {};
        components << component;
    }
    return components;
}

QString idText(DcmItem& record) {
    OFString id;
    record.findAndGetOFStringArray(DCM_ReferencedFileID, id);
    // The whole ID as one text for messages, with DICOM's backslash shown as '/', so
    // "IMAGES\IM0001" reads "IMAGES/IM0001".
    return QString::fromLatin1(id.c_str()).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// Files found below a DICOMDIR's folder, each component in any case. A folder is listed
// once however many records look into it: a disc's image folder holds thousands of files.
class CaseInsensitiveLookup {
public:
    explicit CaseInsensitiveLookup(QString root) : root_(std::move(root)) {}

    // The file the components name; empty when one of them is not there.
    QString find(const QStringList& components) {
        QString path = root_;
        for (const QString& component : components) {
            const QString exact = path + QLatin1Char('/') + component;
            // The exact name is tried first, so a name that already matches costs no folder
            // listing.
            if (QFileInfo::exists(exact)) {
                path = exact;
                continue;
            }
            // Otherwise the case-folded name is looked up in the listing: "im0001" finds an entry
            // "IM0001".
            const QString other = listing(path).value(component.toCaseFolded());
            if (other.isEmpty())
                return {};
            path += QLatin1Char('/') + other;
        }
        return path;
    }

private:
    // The folder's entries by their case-folded names.
    const QHash<QString, QString>& listing(const QString& folder) {
        // Listings are keyed by the path text built from root_ and the names found so far.
        auto known = listings_.find(folder);
        if (known == listings_.end()) {
            QHash<QString, QString> names;
            for (const QString& entry :
                 QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
                names.insert(entry.toCaseFolded(), entry);
            known = listings_.insert(folder, std::move(names));
        }
        return *known;
    }

    QString root_;
    QHash<QString, QHash<QString, QString>> listings_;
};

bool isBelow(const QString& path, const QString& folder, Qt::CaseSensitivity sensitivity) {
    // Appending '/' keeps a sibling such as "/disc/IMAGES2" from counting as below "/disc/IMAGES";
    // the folder itself is not below itself.
    return path.startsWith(folder + QLatin1Char('/'), sensitivity);
}

}  // namespace

QString findDicomDirectory(const QString& folder) {
    const QDir opened(folder);
    // The parent is tried second, so opening a disc's image folder still finds the DICOMDIR one
    // level up.
    for (const QString& place : {opened.absolutePath(), QFileInfo(opened.absolutePath()).absolutePath()}) {
        const QString found = CaseInsensitiveLookup(place).find({kDicomDirName});
        // A folder named DICOMDIR is passed over.
        if (!found.isEmpty() && QFileInfo(found).isFile())
            return found;
    }
    return {};
}

std::optional<DicomDirectoryImages> readDicomDirectory(const QString& path, const QString& within, QString* failure) {
    DcmFileFormat file;
    QString unopened;
    DcmSequenceOfItems* records = nullptr;
    if (!loadDicomFile(path, file, DCM_MaxReadLength, &unopened) ||
        file.getDataset()->findAndGetSequence(DCM_DirectoryRecordSequence, records).bad() || !records) {
        if (failure)
            *failure = unopened.isEmpty() ? QStringLiteral("it is not a readable DICOMDIR") : unopened.toLower();
        return std::nullopt;
    }
    const QDir root = QFileInfo(path).absoluteDir();
    const QString rootPath = root.absolutePath();
    // The canonical root resolves links, so the last check compares each found file's real
    // location with the real root.
    const QString canonicalRoot = root.canonicalPath();
    const QString scope = QDir(within).absolutePath();
    CaseInsensitiveLookup lookup(rootPath);
    DicomDirectoryImages images;
    for (unsigned long k = 0; k < records->card(); ++k) {
        DcmItem& record = *records->getItem(k);
        OFString type;
        record.findAndGetOFString(DCM_DirectoryRecordType, type);
        // Only IMAGE records name image files; the other record types are skipped.
        if (type != "IMAGE")
            continue;
        const QString id = idText(record);
        const QStringList components = safeComponents(record);
        if (components.isEmpty()) {
            images.refused << id;
            continue;
        }
        // The scope test uses the path as the ID spells it, compared without case and before any
        // lookup. For example, root "/disc", scope "/disc/A" and ID "a\IM1" give "/disc/a/IM1",
        // which is kept.
        if (scope != rootPath && !isBelow(rootPath + QLatin1Char('/') + components.join(QLatin1Char('/')), scope, Qt::CaseInsensitive))
            continue;
        const QString found = lookup.find(components);
        if (found.isEmpty())
            images.missing << id;
        else if (!isBelow(QFileInfo(found).canonicalFilePath(), canonicalRoot, Qt::CaseSensitive))
            images.refused << id;
        else
            images.files << found;
    }
    return images;
}
