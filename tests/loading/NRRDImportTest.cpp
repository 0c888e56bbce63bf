/*
 * Checks the NRRD reader in stages. parseNRRDHeader is run against a table of header texts: each
 * is either parsed into the expected sizes, spacings, type, encoding, byte order and data
 * location, or refused with a message that starts with the header's name. loadNRRDVolume is run
 * against raw and gzip data, detached and attached, in both byte orders and with wrong lengths.
 * The file handling around them is covered too: where a data file is looked up, missing files,
 * named pipes, and voxels that must outlive the header and survive later changes to the files.
 * Headers are built from kHeader through withLine, and every successful read must equal kSamples
 * in machine order.
 */
#include "loading/nrrd/NRRDData.h"
#include "loading/nrrd/NRRDHeader.h"

#include <gtest/gtest.h>
#include "tests/support/Deflated.h"
#include "../support/WriteFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <array>
#include <ostream>

#include <sys/stat.h>

// Texts in failure messages as text rather than as code units.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// The edge-case header's lines; a case changes one of them (withLine), adds lines after them
// or writes its own header.
const QByteArray kHeader =
    "NRRD0004\n"
    "# written by hand\n"
    "type: short\n"
    "dimension: 3\n"
    "space: left-posterior-superior\n"
    "sizes: 512 512 463\n"
    "space directions: (0.5,0,0) (0,0.5,0) (0,0,1)\n"
    "kinds: domain domain domain\n"
    "endian: little\n"
    "encoding: raw\n"
    "space origin: (-128,-128,-231.5)\n"
    "data file: vol.raw\n";

// kHeader with the line of `line`'s field replaced by it, or with `line` added when kHeader
// has no such field (a field may be given only once).
QByteArray withLine(const QByteArray& line) {
    // The key keeps its colon, so "data file: x" gives "data file:". A line without a colon gives
    // indexOf -1 and an empty key that matches nothing, so that line is appended.
    const QByteArray key = line.left(line.indexOf(':') + 1);
    // kHeader ends in a newline, so the last part is empty and join restores that newline.
    QList<QByteArray> lines = kHeader.split('\n');
    // The first line starting with the key is replaced; "space:" does not match "space
    // directions:" because the colon is part of the key.
    for (QByteArray& l : lines)
        if (!key.isEmpty() && l.startsWith(key)) {
            // The replacement's own trailing newline is dropped because join puts one back. A
            // multi-line value such as the LIST form goes in as one element and keeps its inner
            // newlines.
            l = line.chopped(line.endsWith('\n') ? 1 : 0);
            return lines.join('\n');
        }
    // kHeader already ends in a newline, so an appended line stands on its own line after "data
    // file:".
    return kHeader + line;
}

// The defaults describe kHeader as parsed, so a case lists only what it changes. When refusal is
// set, the other fields are not checked. attachedDataOffset stays empty whenever a data file is
// named, and dataFile is empty for attached data.
struct HeaderCase {
    const char* what;
    QByteArray text;
    const char* refusal = nullptr;  // part of the message when the header is refused
    std::uint32_t width = 512, height = 512, depth = 463;
    float spacingX = 0.5f, spacingY = 0.5f, spacingZ = 1.0f;
    const char* type = "short";
    const char* encoding = "raw";
    const char* dataFile = "vol.raw";
    bool bigEndian = false;
    std::optional<qint64> attachedDataOffset = std::nullopt;
};

// Parses header texts only, with "vol.nhdr" as the name messages start with. Words are split at
// single spaces, so "sizes:  512 512 463" has an empty first size that counts as 0. A key followed
// by a tab, or written in other letter case, is not taken as that field, so kHeader's values
// stand.
TEST(NRRDImportTest, HeaderFields) {
    // 9 + 12 + 13 + 14 + 1 = 49 bytes, the offset where its attached data begin.
    const QByteArray attachedHeader = "NRRD0004\ntype: short\nsizes: 3 2 2\nencoding: raw\n\n";
    // The "datafile:" case adds an 18-byte line to the same four lines, giving 67. In the CR LF
    // case each of the five newlines gains a CR, so the offset is 49 + 5 = 54. In the binary case
    // the second "sizes:" after the blank line is data, not a field, so the sizes stay 3 2 2.
    const HeaderCase cases[] = {
        {.what = "the usual header", .text = kHeader},
        {.what = "a header ended by its blank line", .text = kHeader + "\n"},
        {.what = "only the first word of the type is kept", .text = withLine("type: signed short\n"),
         .type = "signed"},
        {.what = "mirrored axes give positive spacings",
         .text = withLine("space directions: (-0.5,0,0) (0,-0.5,0) (0,0,2)\n"), .spacingZ = 2.0f},
        {.what = "permuted axes give the lengths, not the zero diagonal",
         .text = withLine("space directions: (0,0.5,0) (0.7,0,0) (0,0,-1.5)\n"), .spacingY = 0.7f,
         .spacingZ = 1.5f},
        {.what = "an oblique direction gives its length",
         .text = withLine("space directions: (0.3,0.4,0) (0,1,0) (0,0.6,0.8)\n"), .spacingY = 1.0f},
        {.what = "two spaces after the key give an empty first size",
         .text = withLine("sizes:  512 512 463\n"), .refusal = "the sizes give 0 x 512 x 512 voxels"},
        {.what = "the one-word key \"datafile:\" is not the data file",
         .text = "NRRD0004\ntype: short\nsizes: 3 2 2\nencoding: raw\ndatafile: vol.raw\n\n", .width = 3,
         .height = 2, .depth = 2, .spacingX = 1, .spacingY = 1, .spacingZ = 1, .dataFile = "",
         .attachedDataOffset = 67},
        {.what = "a field given twice is refused, not overwritten", .text = kHeader + "sizes: 3 2 2\n",
         .refusal = "the field \"sizes:\" is given twice"},
        {.what = "a two-word field given twice", .text = kHeader + "data file: other.raw\n",
         .refusal = "the field \"data file:\" is given twice"},
        {.what = "the numbered multi-file form", .text = withLine("data file: slice%03d.raw 1 120 1\n"),
         .refusal = "its data are split over several files (the numbered form of \"data file:\")"},
        {.what = "the LIST multi-file form", .text = withLine("data file: LIST\nslice1.raw\nslice2.raw\n"),
         .refusal = "(the LIST form of \"data file:\"), which is not supported"},
        {.what = "a file named like a pattern without numbers", .text = withLine("data file: 100% done.raw\n"),
         .dataFile = "100% done.raw"},
        {.what = "a later unsupported type refuses", .text = withLine("type: float\n"),
         .refusal = "the voxel type \"float\" is not supported; only signed 16-bit voxels are"},
        {.what = "lines ended by CR LF", .text = QByteArray(kHeader).replace("\n", "\r\n") + "\r\n"},
        {.what = "lines ended by CR", .text = QByteArray(kHeader).replace('\n', '\r')},
        {.what = "keys are case-sensitive", .text = kHeader + "Sizes: 3 2 2\nENCODING: gzip\n"},
        {.what = "a tab does not split words", .text = kHeader + "sizes:\t3 2 2\n"},
        {.what = "leading integers stop at other characters",
         .text = withLine("sizes: +30px 20.9 10e3\n"), .width = 30, .height = 20, .depth = 10},
        {.what = "big endian", .text = withLine("endian: big\n"), .bigEndian = true},
        {.what = "an unknown byte order", .text = withLine("endian: middle\n"),
         .refusal = "the byte order \"middle\" is not known"},
        {.what = "spacings without a space",
         .text = "NRRD0004\ntype: short\nsizes: 3 2 2\nspacings: 0.7 -0.7 2.5\nencoding: raw\ndata file: v.raw\n",
         .width = 3, .height = 2, .depth = 2, .spacingX = 0.7f, .spacingY = 0.7f, .spacingZ = 2.5f,
         .dataFile = "v.raw"},
        {.what = "no spacing at all means 1 mm",
         .text = "NRRD0004\ntype: short\nsizes: 3 2 2\nencoding: raw\ndata file: v.raw\n", .width = 3,
         .height = 2, .depth = 2, .spacingX = 1, .spacingY = 1, .spacingZ = 1, .dataFile = "v.raw"},
        {.what = "a spacing of nan", .text = kHeader + "spacings: 1 nan 1\n",
         .refusal = "the spacing \"nan\" is not a usable distance"},
        {.what = "a spacing that is 0 as a float", .text = kHeader + "spacings: 1 1e-300 1\n",
         .refusal = "the spacing \"1e-300\" is not a usable distance"},
        {.what = "a spacing beyond 10 m", .text = kHeader + "spacings: 1 2e4 1\n",
         .refusal = "the spacing \"2e4\" is not a usable distance"},
        {.what = "a space direction that is 0 as a float",
         .text = withLine("space directions: (0.5,0,0) (0,1e-300,0) (0,0,1)\n"),
         .refusal = "the space direction \"(0,1e-300,0)\" has no usable length"},
        {.what = "a data file name runs to the end of its line", .text = withLine("data file: my  data.raw\n"),
         .dataFile = "my  data.raw"},
        {.what = "a NUL inside the data file name", .text = kHeader + QByteArray("data file: vol.raw\0.txt\n", 23),
         .refusal = "a NUL byte"},
        {.what = "a NUL anywhere in the header", .text = QByteArray("NRRD0004\n\0\n", 12) + kHeader.sliced(9),
         .refusal = "a NUL byte"},

        {.what = "attached data after the blank line, with binary bytes in them",
         .text = attachedHeader + QByteArray("sizes: 9 9 9\n\n\0\r\n\xff\xfe", 19), .width = 3, .height = 2,
         .depth = 2, .spacingX = 1, .spacingY = 1, .spacingZ = 1, .dataFile = "",
         .attachedDataOffset = attachedHeader.size()},
        {.what = "attached data after a CR LF blank line",
         .text = QByteArray(attachedHeader).replace("\n", "\r\n") + "\n\x01", .width = 3, .height = 2, .depth = 2,
         .spacingX = 1, .spacingY = 1, .spacingZ = 1, .dataFile = "",
         .attachedDataOffset = attachedHeader.size() + attachedHeader.count('\n')},
        {.what = "neither a data file nor data after the header",
         .text = "NRRD0004\ntype: short\nsizes: 3 2 2\nencoding: raw\n",
         .refusal = "the header names no data file, and no data follow it"},
        {.what = "a data file line without a name", .text = withLine("data file: \n"),
         .refusal = "the line \"data file:\" names no file"},

        {.what = "sizes of a 2D image", .text = withLine("sizes: 512 512\n"),
         .refusal = "the line \"sizes: 512 512\" needs 3 values after \"sizes:\""},
        {.what = "a type line without a value", .text = withLine("type:\n"),
         .refusal = "the line \"type:\" needs a value after \"type:\""},
        {.what = "a data file line without a value", .text = withLine("data file:\n"),
         .refusal = "needs a value after \"data file:\""},
        {.what = "two space directions", .text = withLine("space directions: (0.5,0,0) (0,0.5,0)\n"),
         .refusal = "needs 3 values after \"space directions:\""},
        {.what = "a space direction of two parts", .text = withLine("space directions: (0.5,0) (0,0.5,0) (0,0,1)\n"),
         .refusal = "the space direction \"(0.5,0)\" has fewer than three parts"},
        {.what = "a space direction \"none\"", .text = withLine("space directions: none (0,0.5,0) (0,0,1)\n"),
         .refusal = "the space directions include \"none\""},
        {.what = "a space direction without parentheses",
         .text = withLine("space directions: 0.5,0,0 (0,0.5,0) (0,0,1)\n"),
         .refusal = "the space direction \"0.5,0,0\" is not a vector in parentheses"},
        {.what = "a space direction of length 0", .text = withLine("space directions: (0.5,0,0) (0,0,0) (0,0,1)\n"),
         .refusal = "the space direction \"(0,0,0)\" has no usable length"},
        {.what = "a space direction too long for a float",
         .text = withLine("space directions: (0.5,0,0) (0,1e300,0) (0,0,1)\n"),
         .refusal = "the space direction \"(0,1e300,0)\" has no usable length"},

        {.what = "no sizes", .text = "NRRD0004\ntype: short\nencoding: raw\ndata file: v.raw\n",
         .refusal = "the header gives no sizes"},
        {.what = "a size of zero", .text = withLine("sizes: 512 0 463\n"),
         .refusal = "the sizes give 512 x 0 x 463 voxels; each size must be from 1 to 4294967295"},
        {.what = "a negative size", .text = withLine("sizes: 512 512 -1\n"),
         .refusal = "the sizes give 512 x 512 x -1 voxels"},
        {.what = "a size beyond 32 bits", .text = withLine("sizes: 4294967296 1 1\n"),
         .refusal = "the sizes give 4294967296 x 1 x 1 voxels"},
        {.what = "sizes whose product overflows", .text = withLine("sizes: 4294967295 4294967295 4294967295\n"),
         .refusal = "the sizes give 4294967295 x 4294967295 x 4294967295 voxels, more than memory can hold"},
        {.what = "no type", .text = "NRRD0004\nsizes: 3 2 2\nencoding: raw\ndata file: v.raw\n",
         .refusal = "the header gives no voxel type"},
        {.what = "no encoding", .text = "NRRD0004\ntype: short\nsizes: 3 2 2\ndata file: v.raw\n",
         .refusal = "the header gives no encoding"},
        {.what = "no magic line", .text = kHeader.sliced(9),
         .refusal = "not an NRRD header; its first line does not begin with \"NRRD\""},
        {.what = "a picture picked by mistake", .text = QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
         .refusal = "not an NRRD header"},
        {.what = "an empty file", .text = "", .refusal = "not an NRRD header"},
    };
    // A refusal is checked by its name prefix and by a fragment, so the wording around the
    // fragment may vary.
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        const auto header = parseNRRDHeader(c.text, QStringLiteral("vol.nhdr"), &error);
        if (c.refusal) {
            EXPECT_FALSE(header);
            EXPECT_TRUE(error.startsWith(QStringLiteral("vol.nhdr: "))) << error.toStdString();
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.refusal))) << error.toStdString();
            continue;
        }
        // A parsed header carries no voxels yet (fmt.data stays empty); the data are read
        // separately.
        ASSERT_TRUE(header) << error.toStdString();
        const NRRDfmt& fmt = header->fmt;
        EXPECT_EQ(fmt.width, c.width);
        EXPECT_EQ(fmt.height, c.height);
        EXPECT_EQ(fmt.depth, c.depth);
        EXPECT_FLOAT_EQ(fmt.cellspaceX, c.spacingX);
        EXPECT_FLOAT_EQ(fmt.cellspaceY, c.spacingY);
        EXPECT_FLOAT_EQ(fmt.cellspaceZ, c.spacingZ);
        EXPECT_EQ(fmt.type, QString::fromUtf8(c.type));
        EXPECT_EQ(fmt.encoding, QString::fromUtf8(c.encoding));
        EXPECT_EQ(fmt.dataFile, QString::fromUtf8(c.dataFile));
        EXPECT_FALSE(fmt.data);
        EXPECT_EQ(header->bigEndian, c.bigEndian);
        EXPECT_EQ(header->attachedDataOffset, c.attachedDataOffset);
    }
}

// Each line replaces kHeader's type or encoding line. Spellings of the signed 16-bit type are
// accepted, including "int16_t" with a trailing space. Values are case-sensitive, as "Short" and
// "RAW" show. A refusal must follow the "vol.nhdr: " prefix directly.
TEST(NRRDImportTest, VoxelTypesAndEncodings) {
    const struct {
        const char* line;
        const char* refusal;
    } cases[] = {
        {"type: short", nullptr},
        {"type: short int", nullptr},
        {"type: signed short", nullptr},
        {"type: signed short int", nullptr},
        {"type: int16", nullptr},
        {"type: int16_t ", nullptr},
        {"type: ushort", "the voxel type \"ushort\" is not supported; only signed 16-bit voxels are"},
        {"type: unsigned short", "the voxel type \"unsigned short\" is not supported"},
        {"type: signed", "the voxel type \"signed\" is not supported"},
        {"type: short short", "the voxel type \"short short\" is not supported"},
        {"type: Short", "the voxel type \"Short\" is not supported"},
        {"type: int", "the voxel type \"int\" is not supported"},
        {"type: uchar", "the voxel type \"uchar\" is not supported"},
        {"encoding: raw", nullptr},
        {"encoding: gzip", nullptr},
        {"encoding: gz", nullptr},
        {"encoding: ascii", "the encoding \"ascii\" is not supported; only raw and gzip data are"},
        {"encoding: text", "the encoding \"text\" is not supported"},
        {"encoding: txt", "the encoding \"txt\" is not supported"},
        {"encoding: hex", "the encoding \"hex\" is not supported"},
        {"encoding: bzip2", "the encoding \"bzip2\" is not supported"},
        {"encoding: bz2", "the encoding \"bz2\" is not supported"},
        {"encoding: RAW", "the encoding \"RAW\" is not supported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        QString error;
        const auto header = parseNRRDHeader(withLine(QByteArray(c.line) + "\n"), QStringLiteral("vol.nhdr"), &error);
        if (c.refusal)
            EXPECT_TRUE(error.startsWith(QStringLiteral("vol.nhdr: ") + QString::fromUtf8(c.refusal))) << error.toStdString();
        else
            EXPECT_TRUE(header) << error.toStdString();
        // A header comes back exactly when no refusal is expected.
        EXPECT_EQ(!header, c.refusal != nullptr);
    }
}

// nrrdDataFileTypes is given only an encoding here. The lists are compared in order, so "gzip"
// offers "gzip" first and "gz" does not.
TEST(NRRDImportTest, DataFileTypesOfTheSecondPanel) {
    const struct {
        const char* encoding;
        QStringList types;
    } cases[] = {
        {"raw", {"raw"}},
        {"gzip", {"gzip", "gz", "raw.gz"}},
        {"gz", {"gz", "raw.gz"}},
    };
    for (const auto& c : cases) {
        NRRDfmt fmt;
        fmt.encoding = QString::fromUtf8(c.encoding);
        EXPECT_EQ(nrrdDataFileTypes(fmt), c.types) << c.encoding;
    }
}

// Twelve samples of a 3 x 2 x 2 volume, with both bytes of each sample in use.
const std::array<std::int16_t, 12> kSamples = {-1000, -1, 0, 1, 255, 256, 32767, -32768, 1234, -1234, 7, 0x0102};

// The expected voxels: kSamples as this machine stores them, whatever byte order the file had.
QByteArray machineOrder() {
    return QByteArray(reinterpret_cast<const char*>(kSamples.data()), sizeof(kSamples));
}

// Swaps each sample to big-endian order. Samples such as 256 and 0x0102 have two different bytes,
// so a missed or doubled swap shows.
QByteArray bigEndian() {
    QByteArray bytes(sizeof(kSamples), Qt::Uninitialized);
    qToBigEndian<std::int16_t>(kSamples.data(), kSamples.size(), bytes.data());
    return bytes;
}

// Little-endian order, the byte order kHeader names and the default of these data cases.
QByteArray littleEndian() {
    QByteArray bytes(sizeof(kSamples), Qt::Uninitialized);
    qToLittleEndian<std::int16_t>(kSamples.data(), kSamples.size(), bytes.data());
    return bytes;
}

// A null refusal means the volume must load; otherwise the message must start with refusal.
struct DataCase {
    const char* what;
    QByteArray fields;  // header lines after the sizes
    QByteArray data;    // the data file, or what follows the header's blank line
    bool attached = false;
    QString refusal = QString();  // the whole message, or its start; null when the volume is read
};

// Writes a 3 x 2 x 2 short volume (24 bytes) for each case, either as vol.dat or after the
// header's blank line, and loads it through the header. Raw data must have exactly 24 bytes. Gzip
// data may be several members or, as its case name says, a zlib stream, but must inflate to
// exactly 24 bytes with nothing after them.
TEST(NRRDImportTest, DataOfTheVolume) {
    // Compressed once and reused. The "too small" case needs 1000 x 1000 x 1000 x 2 = 2000000000
    // bytes, and its expected message takes the bound as gz.size() x 1032.
    const QByteArray gz = deflated(littleEndian());
    const DataCase cases[] = {
        {.what = "raw, little endian", .fields = "encoding: raw\n", .data = littleEndian()},
        {.what = "raw, big endian", .fields = "encoding: raw\nendian: big\n", .data = bigEndian()},
        {.what = "raw, one byte short", .fields = "encoding: raw\n", .data = littleEndian().chopped(1),
         .refusal = "vol.dat holds 23 bytes, but 3 x 2 x 2 signed 16-bit voxels need 24 bytes"},
        {.what = "raw, one byte too many", .fields = "encoding: raw\n", .data = littleEndian() + '\0',
         .refusal = "vol.dat holds 25 bytes, but 3 x 2 x 2 signed 16-bit voxels need 24 bytes"},
        {.what = "raw, empty", .fields = "encoding: raw\n", .data = "",
         .refusal = "vol.dat holds 0 bytes, but 3 x 2 x 2 signed 16-bit voxels need 24 bytes"},
        {.what = "gzip", .fields = "encoding: gzip\n", .data = gz},
        {.what = "gz, big endian", .fields = "encoding: gz\nendian: big\n", .data = deflated(bigEndian())},
        {.what = "two gzip members one after the other", .fields = "encoding: gzip\n",
         .data = deflated(littleEndian().first(10)) + deflated(littleEndian().sliced(10))},
        {.what = "a zlib stream", .fields = "encoding: gzip\n", .data = deflated(littleEndian(), 9, 15)},
        {.what = "gzip, inflating short", .fields = "encoding: gzip\n", .data = deflated(littleEndian().chopped(2)),
         .refusal = "vol.dat inflates to 22 bytes, but 3 x 2 x 2 signed 16-bit voxels need 24 bytes"},
        {.what = "gzip, inflating long", .fields = "encoding: gzip\n", .data = deflated(QByteArray(1 << 20, '\0')),
         .refusal = "vol.dat inflates to more than 24 bytes, but 3 x 2 x 2 signed 16-bit voxels need 24 bytes"},
        {.what = "gzip, cut short", .fields = "encoding: gzip\n", .data = gz.chopped(4),
         .refusal = "vol.dat ends inside its gzip data"},
        {.what = "gzip, followed by junk", .fields = "encoding: gzip\n", .data = gz + "junk",
         .refusal = "vol.dat does not hold gzip data ("},
        {.what = "gzip that is not compressed", .fields = "encoding: gzip\n", .data = littleEndian(),
         .refusal = "vol.dat does not hold gzip data ("},
        {.what = "gzip too small for its sizes", .fields = "sizes: 1000 1000 1000\nencoding: gzip\n", .data = gz,
         .refusal = QStringLiteral("vol.dat holds %1 compressed bytes, which inflate to at most %2 bytes, but 1000 x "
                                   "1000 x 1000 signed 16-bit voxels need 2000000000 bytes")
                        .arg(gz.size())
                        .arg(gz.size() * 1032)},

        {.what = "attached raw", .fields = "encoding: raw\n", .data = littleEndian(), .attached = true},
        {.what = "attached raw, big endian", .fields = "encoding: raw\nendian: big\n", .data = bigEndian(),
         .attached = true},
        {.what = "attached raw after a header of odd length", .fields = "encoding: raw\n# odd length\n",
         .data = littleEndian(), .attached = true},
        {.what = "attached gzip", .fields = "encoding: gzip\n", .data = gz, .attached = true},
        {.what = "attached raw, one byte short", .fields = "encoding: raw\n", .data = littleEndian().chopped(1),
         .attached = true,
         .refusal = "vol.nhdr holds 23 bytes after its header, but 3 x 2 x 2 signed 16-bit voxels need 24 bytes"},
        {.what = "attached raw, none", .fields = "encoding: raw\n", .data = "", .attached = true,
         .refusal = "vol.nhdr holds 0 bytes after its header, but"},
    };
    for (const DataCase& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString headerPath = dir.filePath(QStringLiteral("vol.nhdr"));
        // A case that gives its own sizes line replaces the default 3 2 2.
        const QByteArray sizes = c.fields.contains("sizes:") ? QByteArray() : QByteArray("sizes: 3 2 2\n");
        const QByteArray header = "NRRD0004\ntype: short\ndimension: 3\n" + sizes + c.fields;
        // Attached data follow a blank line in the header file itself; otherwise the header ends
        // with a data file line. The attached header without extras is 34 + 13 + 14 + 1 = 62
        // bytes, and "# odd length\n" makes it 75, an odd offset for the data.
        ASSERT_TRUE(c.attached ? writeFile(headerPath, header + "\n" + c.data)
                               : writeFile(headerPath, header + "data file: vol.dat\n") &&
                                     writeFile(dir.filePath(QStringLiteral("vol.dat")), c.data));
        QString error;
        const auto volume = loadNRRDVolume(headerPath, &error);
        // Checked with isNull rather than isEmpty, since a null QString() marks success and ""
        // would still be a refusal prefix.
        if (!c.refusal.isNull()) {
            EXPECT_FALSE(volume);
            EXPECT_TRUE(error.startsWith(c.refusal)) << error.toStdString();
            continue;
        }
        ASSERT_TRUE(volume) << error.toStdString();
        ASSERT_TRUE(volume->data);
        // Every accepted encoding and byte order must end as the same machine-order bytes.
        EXPECT_EQ(*volume->data, machineOrder());
        // The buffer must start on a 2-byte boundary even when the attached data began at the odd
        // offset 75.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(volume->data->constData()) % alignof(std::int16_t), 0u)
            << "the voxels are read as 16-bit samples";
        EXPECT_EQ(volume->width, 3u);
        EXPECT_EQ(volume->depth, 2u);
    }
}

// A relative name ("data/vol.raw") is found beside the header, an absolute one is used as written,
// and a name may contain a space.
TEST(NRRDImportTest, TheDataFileIsFoundBesideTheHeaderOrByItsFullPath) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("data")));
    const QString data = dir.filePath(QStringLiteral("data/vol.raw"));
    ASSERT_TRUE(writeFile(data, littleEndian()));
    const QByteArray header = "NRRD0004\ntype: short\nsizes: 3 2 2\nencoding: raw\ndata file: ";
    const QString relative = dir.filePath(QStringLiteral("relative.nhdr"));
    const QString absolute = dir.filePath(QStringLiteral("absolute.nhdr"));
    const QString spaced = dir.filePath(QStringLiteral("spaced.nhdr"));
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("data/my vol.raw")), littleEndian()));
    ASSERT_TRUE(writeFile(relative, header + "data/vol.raw\n"));
    ASSERT_TRUE(writeFile(absolute, header + data.toUtf8() + "\n"));
    ASSERT_TRUE(writeFile(spaced, header + "data/my vol.raw\n"));
    for (const QString& path : {relative, absolute, spaced}) {
        QString error;
        const auto volume = loadNRRDVolume(path, &error);
        ASSERT_TRUE(volume) << error.toStdString();
        EXPECT_EQ(*volume->data, machineOrder());
    }
}

// readNRRDData takes the header's sizes and byte order but reads picked.raw. vol.raw never exists,
// so success shows the named file was not opened.
TEST(NRRDImportTest, ThePickedDataFileIsReadRatherThanTheNamedOne) {
    QTemporaryDir dir;
    const QString headerPath = dir.filePath(QStringLiteral("vol.nhdr"));
    ASSERT_TRUE(writeFile(headerPath, "NRRD0004\ntype: short\nsizes: 3 2 2\nendian: big\nencoding: raw\ndata file: "
                                      "vol.raw\n"));
    const QString picked = dir.filePath(QStringLiteral("picked.raw"));
    ASSERT_TRUE(writeFile(picked, bigEndian()));
    QString error;
    const auto header = readNRRDHeader(headerPath, &error);
    ASSERT_TRUE(header) << error.toStdString();
    const VoxelBuffer data = readNRRDData(*header, picked, &error);
    ASSERT_TRUE(data) << error.toStdString();
    EXPECT_EQ(*data, machineOrder());
}

TEST(NRRDImportTest, MissingFilesAreNamed) {
    QTemporaryDir dir;
    const QString headerPath = dir.filePath(QStringLiteral("vol.nhdr"));
    QString error;
    // No header file: the message names the file and adds the system's reason after the prefix.
    EXPECT_FALSE(readNRRDHeader(headerPath, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("vol.nhdr cannot be read: "))) << error.toStdString();
    EXPECT_GT(error.size(), QStringLiteral("vol.nhdr cannot be read: ").size()) << "with the system's reason";

    // Now the header exists but vol.raw does not, so the message names the data file instead.
    ASSERT_TRUE(writeFile(headerPath, "NRRD0004\ntype: short\nsizes: 3 2 2\nencoding: raw\ndata file: vol.raw\n"));
    EXPECT_FALSE(loadNRRDVolume(headerPath, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("vol.raw cannot be read: "))) << error.toStdString();
}

// A named pipe would block the reader until something writes to it.
TEST(NRRDImportTest, APipeIsNoFileToRead) {
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("pipe.raw"));
    // Creates the named pipe readable and writable by the owner only; the test stops if that
    // fails.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString headerPath = dir.filePath(QStringLiteral("vol.nhdr"));
    ASSERT_TRUE(writeFile(headerPath, "NRRD0004\ntype: short\nsizes: 3 2 2\nencoding: raw\ndata file: pipe.raw\n"));
    QString error;
    // The pipe is refused with the same full message both as a data file and as a header, instead
    // of blocking on the read.
    EXPECT_FALSE(loadNRRDVolume(headerPath, &error));
    EXPECT_EQ(error, QStringLiteral("pipe.raw cannot be read: it is not a regular file"));
    EXPECT_FALSE(readNRRDHeader(pipe, &error));
    EXPECT_EQ(error, QStringLiteral("pipe.raw cannot be read: it is not a regular file"));
}

TEST(NRRDImportTest, TheVolumeOutlivesItsHeader) {
    // The buffer stays readable after everything else that read the file is gone. (A header
    // of even length, so that the data are shared rather than copied.)
    QTemporaryDir dir;
    // The header is 9 + 12 + 13 + 13 + 14 + 1 = 62 bytes, an even offset for the attached data.
    const QString headerPath = dir.filePath(QStringLiteral("vol.nrrd"));
    ASSERT_TRUE(writeFile(headerPath, "NRRD0004\ntype: short\ndimension: 3\nsizes: 3 2 2\nencoding: raw\n\n" +
                                          littleEndian()));
    VoxelBuffer data;
    {
        QString error;
        auto volume = loadNRRDVolume(headerPath, &error);
        ASSERT_TRUE(volume) << error.toStdString();
        // Only the buffer leaves the scope; the volume and everything else from the load end here.
        data = volume->data;
    }
    // Deletes the folder with its file before the buffer is read.
    ASSERT_TRUE(dir.remove());
    ASSERT_TRUE(data);
    EXPECT_EQ(*data, machineOrder());
}

// A volume shown must not depend on its files staying as they were: a data file or a header
// with attached data shrunk, emptied or rewritten after the load leaves the voxels as loaded
// (a mapped file took the process down with a bus error at the next read).
TEST(NRRDImportTest, TheVolumeDoesNotDependOnItsFilesAfterTheLoad) {
    // For attached data, keeping 20 bytes cuts into the 62-byte header itself, leaving no data at
    // all.
    const struct {
        const char* what;
        bool attached;
        qint64 keptBytes;  // what is left of the file
    } cases[] = {
        {"a data file emptied", false, 0},
        {"a data file cut short", false, 5},
        {"attached data cut off", true, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString headerPath = dir.filePath(QStringLiteral("vol.nhdr"));
        const QByteArray fields = "NRRD0004\ntype: short\ndimension: 3\nsizes: 3 2 2\nencoding: raw\n";
        // With attached data the header is the data file, so the header is the file shrunk.
        QString dataPath = headerPath;
        if (c.attached) {
            ASSERT_TRUE(writeFile(headerPath, fields + "\n" + littleEndian()));
        } else {
            dataPath = dir.filePath(QStringLiteral("vol.raw"));
            ASSERT_TRUE(writeFile(dataPath, littleEndian()));
            ASSERT_TRUE(writeFile(headerPath, fields + "data file: vol.raw\n"));
        }
        QString error;
        const auto volume = loadNRRDVolume(headerPath, &error);
        ASSERT_TRUE(volume) << error.toStdString();
        // The file is shrunk only after the load, and the voxels already loaded must still equal
        // kSamples.
        ASSERT_TRUE(QFile::resize(dataPath, c.keptBytes));
        EXPECT_EQ(*volume->data, machineOrder());
    }
}

}  // namespace
