/*
 * Builds in-memory volume records for the tests. The voxels are packed two bytes each, low byte
 * first, into a shared byte array, and the sizes are set separately, so a test can make them
 * disagree with the byte count. The one-argument form lays the values out as a single row.
 */
#pragma once

#include "loading/QXData.h"

#include <QtEndian>

#include <cstdint>
#include <vector>

// A volume record over the given voxels, stored little-endian as the loaders store them.
inline QXData volumeOf(const std::vector<std::int16_t>& voxels, std::uint64_t width, std::uint64_t height,
                       std::uint64_t depth) {
    QByteArray bytes(qsizetype(voxels.size() * 2), Qt::Uninitialized);
    for (std::size_t i = 0; i < voxels.size(); ++i)
        qToLittleEndian<qint16>(voxels[i], bytes.data() + 2 * i);
    QXData data;
    data.setWidth(width);
    data.setHeight(height);
    data.setDepth(depth);
    data.setData(std::make_shared<const QByteArray>(std::move(bytes)));
    return data;
}

inline QXData volumeOf(const std::vector<std::int16_t>& voxels) {
    return volumeOf(voxels, voxels.size(), 1, 1);
}
