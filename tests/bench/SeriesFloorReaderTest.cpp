// The floor reader of the series-opening benchmark, run as the benchmark runs it. A floor
// that skipped or misplaced files would make the viewer look slow for nothing: what it
// stacks must be every file's pixels in name order, whatever the syntax or the number of
// threads, and a file it cannot use must stop it with the file's name and the reason.
#include "../loading/DicomFixture.h"
#include "../support/PydicomFiles.h"

#include <gtest/gtest.h>
#include <xxhash.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct Outcome {
    int status;
    QString out, err;
};

Outcome floorReader(const QStringList& arguments, const char* program = SERIES_FLOOR_READER) {
    QProcess p;
    p.start(QString::fromLocal8Bit(program), arguments);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

QString expectedLine(int files, const QByteArray& stacked) {
    const auto hash = static_cast<qulonglong>(XXH64(stacked.constData(), static_cast<std::size_t>(stacked.size()), 0));
    return QStringLiteral("%1 files, %2 bytes each, XXH64 %3\n")
        .arg(files)
        .arg(stacked.size() / files)
        .arg(hash, 16, 16, QLatin1Char('0'));
}

// Slice `index` of a small 4 x 3 series: no two slices alike.
QByteArray slice(int index, int columns = 4) {
    std::vector<std::uint16_t> values;
    for (int i = 0; i < columns * 3; ++i)
        values.push_back(static_cast<std::uint16_t>(1000 * index + 37 * i));
    return fixture::words(values);
}

bool writeSlice(const QString& path, int index, E_TransferSyntax xfer = EXS_LittleEndianExplicit, int columns = 4) {
    return fixture::write(path, fixture::image(columns, 3), slice(index, columns), xfer);
}

// The pixel data as stored in a little-endian file, read by DCMTK as a whole.
QByteArray storedPixels(const QString& path) {
    DcmFileFormat file;
    const Uint16* words = nullptr;
    unsigned long count = 0;
    if (file.loadFile(path.toUtf8().constData()).bad() ||
        file.getDataset()->findAndGetUint16Array(DCM_PixelData, words, &count).bad())
        return {};
    return QByteArray(reinterpret_cast<const char*>(words), static_cast<qsizetype>(count * 2));
}

}  // namespace

TEST(SeriesFloorReaderTest, StacksEveryFileInNameOrderWhateverTheSyntax) {
    // Written last to first, so that the order of the folder's entries cannot pass for the
    // order of the names; the text file is not one of the series.
    const E_TransferSyntax written[] = {EXS_LittleEndianExplicit, EXS_LittleEndianImplicit, EXS_JPEGLSLossless};
    for (const E_TransferSyntax xfer : written) {
        SCOPED_TRACE(DcmXfer(xfer).getXferName());
        QTemporaryDir dir;
        QByteArray stacked;
        for (int i = 1; i <= 5; ++i)
            stacked += slice(i);
        for (int i = 5; i >= 1; --i)
            ASSERT_TRUE(writeSlice(dir.filePath(QStringLiteral("slice%1.dcm").arg(i)), i, xfer));
        QFile notes(dir.filePath("notes.txt"));
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("not a slice");
        notes.close();
        for (const char* threads : {"1", "2", "7"}) {
            const Outcome r = floorReader({dir.path(), threads});
            ASSERT_EQ(r.status, 0) << r.err.toStdString();
            EXPECT_EQ(r.out, expectedLine(5, stacked)) << threads << " threads";
        }
    }

    // The same image stored by other programs in five syntaxes, JPEG-LS and JPEG 2000
    // among them: the stack holds what the uncompressed file stores.
    const QByteArray image = storedPixels(pydicomFile("MR_small.dcm"));
    ASSERT_EQ(image.size(), 64 * 64 * 2);
    for (const char* name : {"MR_small.dcm", "MR_small_implicit.dcm", "MR_small_bigendian.dcm",
                             "MR_small_jpeg_ls_lossless.dcm", "MR_small_jp2klossless.dcm"}) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        ASSERT_TRUE(QFile::copy(pydicomFile(name), dir.filePath("a.dcm")));
        ASSERT_TRUE(QFile::copy(pydicomFile(name), dir.filePath("b.dcm")));
        const Outcome r = floorReader({dir.path()});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, expectedLine(2, image + image));
    }
    // The benchmark's reader on DCMTK's JPEG-LS decoder (CharLS 1) stacks the same.
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy(pydicomFile("MR_small_jpeg_ls_lossless.dcm"), dir.filePath("a.dcm")));
    const Outcome r = floorReader({dir.path()}, SERIES_FLOOR_READER_CHARLS1);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, expectedLine(1, image));
}

TEST(SeriesFloorReaderTest, NamesTheFileItCannotUseAndWhy) {
    const auto good = [](const QString& path) { return writeSlice(path, 1); };
    const auto text = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write("no DICOM here") > 0;
    };
    const auto wider = [](const QString& path) { return writeSlice(path, 2, EXS_LittleEndianExplicit, 5); };
    const auto noPixels = [](const QString& path) { return fixture::write(path, fixture::image(4, 3), QByteArray()); };
    // The header promises 4 x 3 samples, the pixel data hold half of them.
    const auto short_ = [](const QString& path) { return fixture::write(path, fixture::image(4, 3), slice(1).left(12)); };
    const struct {
        const char* what;
        std::vector<std::pair<const char*, bool (*)(const QString&)>> files;
        const char* named;  // the file the message must name; empty: the folder
        const char* reason;
    } cases[] = {
        {"empty folder", {}, "", "no .dcm files"},
        {"first file not DICOM", {{"a.dcm", text}, {"b.dcm", good}}, "a.dcm", "cannot read"},
        {"later file not DICOM", {{"a.dcm", good}, {"b.dcm", good}, {"c.dcm", text}}, "c.dcm", "cannot read"},
        {"first file without pixels", {{"a.dcm", noPixels}, {"b.dcm", good}}, "a.dcm", "no pixel data"},
        {"later file without pixels", {{"a.dcm", good}, {"b.dcm", noPixels}}, "b.dcm", "no pixel data"},
        {"other frame size", {{"a.dcm", good}, {"b.dcm", wider}}, "b.dcm", "a frame of 30 bytes where the series has 24"},
        {"pixels shorter than the header says", {{"a.dcm", good}, {"b.dcm", short_}}, "b.dcm", "cannot decode"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        for (const auto& [name, write] : c.files)
            ASSERT_TRUE(write(dir.filePath(name)));
        const Outcome r = floorReader({dir.path()});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        // The toolkit may log its own lines first; the reader's verdict is the last.
        const QString verdict = r.err.trimmed().split('\n').last();
        const QString named = *c.named ? dir.filePath(c.named) : dir.path();
        EXPECT_TRUE(verdict.startsWith("series_floor_reader: " + named + ": ")) << r.err.toStdString();
        EXPECT_TRUE(verdict.contains(c.reason)) << r.err.toStdString();
    }

    const Outcome missing = floorReader({QStringLiteral("/no/such/folder")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.startsWith("series_floor_reader: /no/such/folder: ")) << missing.err.toStdString();
    for (const char* threads : {"0", "257", "two", "2x", ""}) {
        const Outcome r = floorReader({QStringLiteral("/tmp"), threads});
        EXPECT_EQ(r.status, 2) << threads;
        EXPECT_TRUE(r.err.contains("thread count")) << r.err.toStdString();
    }
}
