// Which first bytes may start a DICOM file, checked before the toolkit parses anything: a
// file of zeros would otherwise be parsed as millions of empty elements, one warning each.
#include "loading/dicom/DicomFileStart.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

QByteArray preamble(QByteArrayView after) { return QByteArray(128, '\0') + "DICM" + after.toByteArray(); }

QByteArray headOf(const char* pydicomFile) {
    QFile file(QStringLiteral(QX_PYDICOM_TEST_FILES "/") + QLatin1String(pydicomFile));
    return file.open(QIODevice::ReadOnly) ? file.read(kDicomFileStartBytes) : QByteArray();
}

}  // namespace

TEST(DicomFileStartTest, APreambleWithMetaOrADataSetOfTheFirstGroups) {
    const struct {
        const char* what;
        QByteArray head;
        bool starts;
    } cases[] = {
        {"preamble, DICM and the meta group", preamble(QByteArray("\x02\x00\x00\x00UL\x04\x00", 8)), true},
        {"meta information without a preamble", QByteArray("\x02\x00\x00\x00UL\x04\x00", 8), true},
        {"a little-endian data set from group 0008", QByteArray("\x08\x00\x05\x00" "CS\x0a\x00", 8), true},
        {"a big-endian data set from group 0008", QByteArray("\x00\x08\x00\x05" "CS\x00\x0a", 8), true},
        {"an implicit data set with its group length", QByteArray("\x08\x00\x00\x00\x04\x00\x00\x00", 8), true},
        {"zeros", QByteArray(4096, '\0'), false},
        {"preamble and DICM, then zeros", preamble(QByteArray(64, '\0')), false},
        {"preamble and DICM, then nothing", preamble(""), false},
        {"text", "not a DICOM file\n", false},
        {"a command set of group 0000", QByteArray("\x00\x00\x00\x00\x04\x00\x00\x00", 8), false},
        {"a data set from a later group", QByteArray("\x10\x00\x10\x00PN\x04\x00", 8), false},
        {"too short for a tag", QByteArray("\x08\x00", 2), false},
        // Any file's first two bytes may look like group 0008: what follows must be an element.
        {"group 0008, then no VR and an odd length", QByteArray("\x08\x00\x05\x00\x0b\x00\x00\x00", 8), false},
        {"group 0008, then no VR and a huge length", QByteArray("\x08\x00\x05\x00\xff\xff\x7f\x00", 8), false},
        {"group 0008, then a sequence of undefined length", QByteArray("\x08\x00\x06\x00\xff\xff\xff\xff", 8), true},
        {"big endian without a VR", QByteArray("\x00\x08\x00\x05\x00\x00\x00\x0a", 8), false},
        {"a lower-case VR", QByteArray("\x08\x00\x05\x00" "cs\x0a\x00", 8), false},
        {"a tag alone", QByteArray("\x08\x00\x05\x00", 4), false},
        {"empty", QByteArray(), false},
        // Files that the toolkit reads without a preamble.
        {"pydicom's ExplVR_BigEndNoMeta", headOf("ExplVR_BigEndNoMeta.dcm"), true},
        {"pydicom's ExplVR_LitEndNoMeta", headOf("ExplVR_LitEndNoMeta.dcm"), true},
        {"pydicom's rtstruct", headOf("rtstruct.dcm"), true},
        {"pydicom's MR_small", headOf("MR_small.dcm"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(canStartDicomFile(c.head), c.starts);
    }
}
