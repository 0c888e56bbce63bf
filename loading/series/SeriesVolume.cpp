/*
 * Builds one contiguous voxel buffer from a series dictionary's slices keyed "1" up to its count,
 * then wraps it in a QXData record with the first slice's size, spacing and window. stackSeries
 * tries several sources in turn: a stack the dictionary already keeps, then the first slice's own
 * buffer for a single slice, then a view over the arena when every slice sits in its slot, and
 * only then a fresh copy. seriesVolume returns null whenever stackSeries does.
 */
#include "loading/series/SeriesVolume.h"

#include <cstring>
#include <limits>
#include <vector>

VoxelBuffer stackSeries(const SeriesDictionary& dictionary) {
    if (VoxelBuffer kept = dictionary.stack())
        return kept;
    const qsizetype n = dictionary.count();
    const SeriesDictionary::Record first = dictionary.value(QStringLiteral("1"));
    if (!first || n < 1)
        return nullptr;
    // Every slice is sized by the first slice's width, height and voxel size. For example, 512 x
    // 512 voxels of 2 bytes give 524,288 bytes a slice, and 1,000 slices give 524,288,000 bytes.
    const std::uint64_t voxelSize = bytesPerVoxel(photometricCode(first->photinterpret()));
    const auto sliceBytes = voxelBytes(first->width(), first->height(), 1, voxelSize);
    const auto total = voxelBytes(first->width(), first->height(), static_cast<std::uint64_t>(n), voxelSize);
    // The total must also fit qsizetype, because the QByteArray below takes its size as one.
    if (!sliceBytes || !total || *total > static_cast<std::uint64_t>(std::numeric_limits<qsizetype>::max()))
        return nullptr;
    if (n == 1)
        return holdsVoxels(first->data(), *sliceBytes, 1, 1, 1) ? first->data() : nullptr;

    std::vector<VoxelBuffer> slices;
    for (qsizetype k = 1; k <= n; ++k) {
        const SeriesDictionary::Record slice = dictionary.value(QString::number(k));
        if (!slice || !holdsVoxels(slice->data(), *sliceBytes, 1, 1, 1))
            return nullptr;
        slices.push_back(slice->data());
    }
    // Slices read into their slots of the load's arena are stacked already.
    if (VoxelBuffer stacked = dictionary.arena().stackedView(slices))
        return stacked;

    // The buffer is left uninitialized because the loop below overwrites every byte of it.
    QByteArray volume(static_cast<qsizetype>(*total), Qt::Uninitialized);
    adviseHugePages(volume);
    for (std::size_t k = 0; k < slices.size(); ++k)
        std::memcpy(volume.data() + k * *sliceBytes, slices[k]->constData(), *sliceBytes);
    return std::make_shared<const QByteArray>(std::move(volume));
}

std::shared_ptr<QXData> seriesVolume(const SeriesDictionary& dictionary) {
    const SeriesDictionary::Record first = dictionary.value(QStringLiteral("1"));
    VoxelBuffer voxels = first ? stackSeries(dictionary) : nullptr;
    if (!voxels)
        return nullptr;
    auto volume = std::make_shared<QXData>();
    volume->setWidth(first->width());
    volume->setHeight(first->height());
    volume->setDepth(static_cast<std::uint64_t>(dictionary.count()));
    volume->setCellspaceX(first->cellSpaceX());
    volume->setCellspaceY(first->cellSpaceY());
    // A single slice has no step to the next one, so its depth spacing is set to 1.
    volume->setCellspaceZ(dictionary.count() > 1 ? dictionary.cellSpaceZ() : 1.0f);
    volume->setWw(first->ww());
    volume->setWl(first->wl());
    volume->setData(std::move(voxels));
    return volume;
}
