// libFuzzer harness: one DICOM file's bytes, read as QXDicomFile reads a file (through DCMTK's
// memory stream), every frame decoded and rescaled.
#include "loading/dicom/QXDicomFile.h"

#include <QByteArrayView>
#include <QLoggingCategory>

#include <dcmtk/oflog/oflog.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The toolkit's and our warnings would fill the output and slow every run.
    OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
    QLoggingCategory::setFilterRules(QStringLiteral("qx.*=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto records =
        QXDicomFile::framesWithBytes(QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    for (const auto& record : records)
        if (record->data())
            static_cast<void>(record->data()->at(record->data()->size() - 1));
    return 0;
}
