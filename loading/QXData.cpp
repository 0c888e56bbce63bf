#include "loading/QXData.h"

std::shared_ptr<QXData> QXData::initWithBundle(const kit::Bundle& bundle) {
    auto record = std::make_shared<QXData>();
    record->setWidth(512);
    record->setHeight(512);
    record->setDepth(361);
    record->setCellspaceX(0.5898f);
    record->setCellspaceY(0.5898f);
    record->setCellspaceZ(0.5f);
    record->setWw(350);
    record->setWl(50);
    // Mapped rather than read: the first frame needs one slice, and mapping costs no
    // page faults for the rest until a reader touches it.
    const QString path = bundle.urlForResource(QStringLiteral("512x512x361-16S"), QStringLiteral("raw"));
    if (!path.isEmpty())
        record->setData(mapFileBytes(path));
    return record;
}

int photometricCode(const QString& photinterpret) {
    if (photinterpret == QLatin1String("RGB"))
        return 0;
    return photinterpret == QLatin1String("MONOCHROME1") ? 1 : 2;
}

std::uint64_t bytesPerVoxel(int photometricCode) { return photometricCode == 0 ? 4 : 2; }
