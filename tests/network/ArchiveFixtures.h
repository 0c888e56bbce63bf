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

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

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

// A query with one or two keys given.
inline StudyQuery where(QString StudyQuery::* key, const char* value, QString StudyQuery::* key2 = nullptr,
                        const char* value2 = nullptr) {
    StudyQuery query;
    query.*key = QString::fromLatin1(value);
    if (key2)
        query.*key2 = QString::fromLatin1(value2);
    return query;
}

// A study query and the studies of the fixtures it must find, whatever the transport.
struct QueryCase {
    const char* what;
    StudyQuery query;
    std::set<QString> expected;
};

inline std::vector<QueryCase> queryCases(const Fixtures& f) {
    return {
        {"exact name", where(&StudyQuery::patientName, "Phantom^Head"), {f.ct.studyUID}},
        {"name with a wildcard", where(&StudyQuery::patientName, "Phantom*"), {f.ct.studyUID, f.jpegLS.studyUID}},
        {"name of the JPEG 2000 file", where(&StudyQuery::patientName, "CompressedSamples^MR1"), {f.jpeg2000.studyUID}},
        {"closed date range", where(&StudyQuery::studyDate, "20040101-20041231"), {f.jpeg2000.studyUID, f.ctSmall.studyUID}},
        {"range open at its end", where(&StudyQuery::studyDate, "20240101-"), {f.ct.studyUID, f.jpegLS.studyUID}},
        {"range open at its start", where(&StudyQuery::studyDate, "-20040601"), {f.ctSmall.studyUID}},
        {"one date", where(&StudyQuery::studyDate, "20240615"), {f.jpegLS.studyUID}},
        {"modality MR", where(&StudyQuery::modality, "MR"), {f.jpeg2000.studyUID}},
        {"modality CT", where(&StudyQuery::modality, "CT"), {f.ct.studyUID, f.jpegLS.studyUID, f.ctSmall.studyUID}},
        {"patient ID and date together",
         where(&StudyQuery::patientID, "QX0001", &StudyQuery::studyDate, "20250101"),
         {f.ct.studyUID}},
        {"no match", where(&StudyQuery::patientName, "Nobody*"), {}},
    };
}

// A suite against one Orthanc holding the fixtures, started once for the suite; each test
// stops at once when the server or an upload failed.
class ArchiveTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        fixtures_ = std::make_unique<Fixtures>();
        server_ = std::make_unique<Server>();
        if (fixtures_->problem().isEmpty() && server_->ready())
            uploadProblem_ = fixtures_->uploadTo(*server_);
    }
    static void TearDownTestSuite() {
        server_.reset();
        fixtures_.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(fixtures_->problem().isEmpty()) << fixtures_->problem().toStdString();
        ASSERT_TRUE(server_->ready()) << server_->log().toStdString();
        ASSERT_TRUE(uploadProblem_.isEmpty()) << uploadProblem_.toStdString();
    }

    static inline std::unique_ptr<Fixtures> fixtures_;
    static inline std::unique_ptr<Server> server_;
    static inline QString uploadProblem_;
};

}  // namespace orthanc
