// Writes one slice of the series-opening benchmark as High-Throughput JPEG 2000 lossless: the
// uncompressed file's samples encoded by Grok's grk_compress with HT code-blocks, wrapped into
// the same data set by the tests' fixture writer (J2KFixture) and declared
// 1.2.840.10008.1.2.4.201.
//
// Usage: htj2k_series_writer <uncompressed.dcm> <out.dcm>
#include "../tests/loading/J2KFixture.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: htj2k_series_writer <uncompressed.dcm> <out.dcm>\n");
        return 2;
    }
    DcmFileFormat file;
    if (file.loadFile(argv[1]).bad() || file.loadAllDataIntoMemory().bad())
        return 1;
    DcmDataset& dataset = *file.getDataset();
    Uint16 rows = 0, columns = 0, bitsStored = 0, representation = 0;
    const Uint16* words = nullptr;
    unsigned long count = 0;
    if (dataset.findAndGetUint16(DCM_Rows, rows).bad() || dataset.findAndGetUint16(DCM_Columns, columns).bad() ||
        dataset.findAndGetUint16(DCM_BitsStored, bitsStored).bad() ||
        dataset.findAndGetUint16(DCM_PixelRepresentation, representation).bad() ||
        dataset.findAndGetUint16Array(DCM_PixelData, words, &count).bad() ||
        count != static_cast<unsigned long>(rows) * columns) {
        std::fprintf(stderr, "htj2k_series_writer: %s is no 16-bit grey image\n", argv[1]);
        return 1;
    }
    j2k::Image image{columns, rows, 1, bitsStored, representation == 1, {}};
    for (unsigned long i = 0; i < count; ++i)
        image.samples.push_back(representation == 1 ? static_cast<Sint16>(words[i]) : words[i]);
    // Written as JPEG 2000, whose encoding the toolkit knows, then declared HTJ2K with the meta
    // header's group length counted again (a header without one, as the tests' fixtures
    // write it, costs the reader a warning per file).
    bool written = j2k::encapsulate(dataset, {j2k::encodeWithGrok(image, true)}) &&
                   file.saveFile(argv[2], EXS_JPEG2000LosslessOnly).good();
    DcmFileFormat declared;
    written = written && declared.loadFile(argv[2]).good() && declared.loadAllDataIntoMemory().good();
    DcmMetaInfo& meta = *declared.getMetaInfo();
    written = written && meta.putAndInsertString(DCM_TransferSyntaxUID, "1.2.840.10008.1.2.4.201").good() &&
              meta.computeGroupLengthAndPadding(EGL_recalcGL, EPD_noChange, EXS_LittleEndianExplicit).good() &&
              declared.saveFile(argv[2], EXS_Unknown, EET_UndefinedLength, EGL_recalcGL, EPD_noChange, 0, 0,
                                EWM_dontUpdateMeta)
                  .good();
    if (!written)
        std::fprintf(stderr, "htj2k_series_writer: could not write %s\n", argv[2]);
    return written ? 0 : 1;
}
