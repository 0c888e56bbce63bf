// The viewer's DICOM reader on one thread over the ".dcm" files of a folder (name order): each
// file read and its first frame decoded by QXDicomFile, as a series load's worker does. Prints
// the files read and the seconds per file, for bench/codec_decode.sh to set beside DCMTK's
// own command-line decoders.
//
// Usage: codec_decode_reader <folder>
#include "loading/dicom/QXDicomFile.h"

#include <QDir>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: codec_decode_reader <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const QStringList names = folder.entryList({QStringLiteral("*.dcm")}, QDir::Files, QDir::Name);
    if (names.isEmpty()) {
        std::fprintf(stderr, "codec_decode_reader: no .dcm file in %s\n", argv[1]);
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    for (const QString& name : names) {
        const auto record = QXDicomFile::initWithDCMFile3(folder.filePath(name));
        if (!record || !record->data()) {
            std::fprintf(stderr, "codec_decode_reader: %s: %s\n", qPrintable(name),
                         record ? qPrintable(record->pixelProblem()) : "not a readable DICOM image");
            return 1;
        }
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    std::printf("%lld %.6f\n", static_cast<long long>(names.size()), elapsed.count() / names.size());
    return 0;
}
