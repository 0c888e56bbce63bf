#pragma once

// The series the archive tests upload, written by other programs: 6 slices of the phantom
// by the build's make_ct_series, the same slices encoded by DCMTK's dcmcjpls (JPEG-LS
// lossless) and given a study of their own by dcmodify, and pydicom's JPEG 2000 and
// uncompressed test files. Each lies in a folder of its own, as the viewer opens it.

#include "OrthancServer.h"
#include "tests/support/PydicomFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

namespace orthanc {

struct FixtureSeries {
    QString folder;
    QString proposal;  // storescu's option that proposes the files' syntax
    QString studyUID;
    QString seriesUID;
};

inline QString uidOf(const QString& file, const DcmTagKey& tag) {
    DcmFileFormat format;
    OFString value;
    if (format.loadFile(QFile::encodeName(file).constData()).good())
        format.getDataset()->findAndGetOFString(tag, value);
    return QString::fromLatin1(value.c_str());
}

inline QStringList filesIn(const QString& folder) {
    QStringList files;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name))
        files << folder + QLatin1Char('/') + name;
    return files;
}

class Fixtures {
public:
    static constexpr int kPhantomSlices = 6;

    Fixtures() {
        const QString root = dir_.path();
        ct = make(QStringLiteral("ct"));
        problem_ = run(QStringLiteral(QX_MAKE_CT_SERIES), {ct.folder, QString::number(kPhantomSlices), QStringLiteral("100")});
        if (!problem_.isEmpty())
            return;
        jpegLS = make(QStringLiteral("jpeg-ls"), QStringLiteral("-xt"));
        for (const QString& file : filesIn(ct.folder)) {
            const QString encoded = jpegLS.folder + QLatin1Char('/') + QFileInfo(file).fileName();
            problem_ += run(QStringLiteral("dcmcjpls"), {file, encoded});
            problem_ += run(QStringLiteral("dcmodify"),
                            {QStringLiteral("-nb"), QStringLiteral("-gin"), QStringLiteral("-m"),
                             QStringLiteral("StudyInstanceUID=1.2.826.0.1.3680043.10.1143.11"), QStringLiteral("-m"),
                             QStringLiteral("SeriesInstanceUID=1.2.826.0.1.3680043.10.1143.12"), QStringLiteral("-m"),
                             QStringLiteral("PatientName=Phantom^Lossless"), QStringLiteral("-m"),
                             QStringLiteral("StudyDate=20240615"), encoded});
        }
        jpeg2000 = copy(QStringLiteral("jpeg2000"), "MR_small_jp2klossless.dcm", QStringLiteral("-xv"));
        ctSmall = copy(QStringLiteral("ct-small"), "CT_small.dcm");
        for (FixtureSeries* s : {&ct, &jpegLS, &jpeg2000, &ctSmall}) {
            const QString first = filesIn(s->folder).value(0);
            s->studyUID = uidOf(first, DCM_StudyInstanceUID);
            s->seriesUID = uidOf(first, DCM_SeriesInstanceUID);
        }
    }

    // Why the fixtures could not be written; empty when they were.
    const QString& problem() const { return problem_; }
    // Uploads every series, one association each: a sender proposes the syntaxes of the
    // files it sends, and one association of several syntaxes for one class gets one.
    QString uploadTo(const Server& server) const {
        QString problem;
        for (const FixtureSeries* s : {&ct, &jpegLS, &jpeg2000, &ctSmall})
            problem += server.upload(filesIn(s->folder), s->proposal);
        return problem;
    }

    FixtureSeries ct, jpegLS, jpeg2000, ctSmall;

private:
    FixtureSeries make(const QString& name, const QString& proposal = QStringLiteral("-x=")) {
        QDir(dir_.path()).mkdir(name);
        return {dir_.filePath(name), proposal, {}, {}};
    }
    FixtureSeries copy(const QString& name, const char* pydicomName, const QString& proposal = QStringLiteral("-x=")) {
        FixtureSeries s = make(name, proposal);
        QFile::copy(pydicomFile(pydicomName), s.folder + QLatin1Char('/') + QLatin1String(pydicomName));
        return s;
    }

    QTemporaryDir dir_;
    QString problem_;
};

}  // namespace orthanc
