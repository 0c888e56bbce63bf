#pragma once

// Multi-frame DICOM files for the loader's tests, and the same slices as single files: each
// frame's voxels tell which frame it is (series::voxels), with its own position and rescale.

#include "SeriesFixture.h"

#include <string>
#include <vector>

namespace frames {

struct Frame {
    double z = 0;  // ImagePositionPatient along the normal of an axial slice
    std::string slope = "1";
    std::string intercept = "0";
};

constexpr int kWidth = 4;
constexpr int kHeight = 3;
inline const std::string kSeriesUID = "1.2.826.0.1.3680043.10.1143.7.1";

// The stored words of every frame, one after the other; frame k holds series::voxels(k + 1).
inline QByteArray allVoxels(std::size_t count) {
    QByteArray pixels;
    for (std::size_t k = 0; k < count; ++k)
        pixels += fixture::words(series::voxels(static_cast<int>(k + 1), kWidth, kHeight));
    return pixels;
}

inline std::vector<fixture::Attribute> common(std::vector<fixture::Attribute> changes = {}) {
    changes.insert(changes.begin(), {{DCM_Modality, "MR"},
                                     {DCM_PatientName, "Frames^Fixture"},
                                     {DCM_SeriesInstanceUID, kSeriesUID}});
    return fixture::image(kWidth, kHeight, changes);
}

inline bool putAll(DcmItem& item, const std::vector<fixture::Attribute>& attributes) {
    for (const auto& [tag, value] : attributes)
        if (value && item.putAndInsertString(tag, value->c_str()).bad())
            return false;
    return true;
}

// An enhanced multi-frame file: orientation, pixel spacing and thickness shared, each frame's
// position and rescale in its own functional groups. `numberOfFrames` overrides the count the
// file claims.
inline bool writeEnhanced(const QString& path, const std::vector<Frame>& frames, E_TransferSyntax xfer,
                          std::optional<std::string> numberOfFrames = std::nullopt) {
    DcmFileFormat file;
    DcmDataset& dataset = *file.getDataset();
    if (!putAll(dataset, common({{DCM_NumberOfFrames, std::to_string(frames.size())}})))
        return false;
    DcmItem* shared = nullptr;
    DcmItem* measures = nullptr;
    DcmItem* orientation = nullptr;
    if (dataset.findOrCreateSequenceItem(DCM_SharedFunctionalGroupsSequence, shared, 0).bad() ||
        shared->findOrCreateSequenceItem(DCM_PixelMeasuresSequence, measures, 0).bad() ||
        shared->findOrCreateSequenceItem(DCM_PlaneOrientationSequence, orientation, 0).bad() ||
        !putAll(*measures, {{DCM_PixelSpacing, "0.5\\0.5"}, {DCM_SliceThickness, "2"}}) ||
        !putAll(*orientation, {{DCM_ImageOrientationPatient, "1\\0\\0\\0\\1\\0"}}))
        return false;
    for (const Frame& f : frames) {
        DcmItem* group = nullptr;
        DcmItem* position = nullptr;
        DcmItem* transformation = nullptr;
        if (dataset.findOrCreateSequenceItem(DCM_PerFrameFunctionalGroupsSequence, group, -2).bad() ||
            group->findOrCreateSequenceItem(DCM_PlanePositionSequence, position, 0).bad() ||
            group->findOrCreateSequenceItem(DCM_PixelValueTransformationSequence, transformation, 0).bad() ||
            !putAll(*position, {{DCM_ImagePositionPatient, "0\\0\\" + series::decimal(f.z)}}) ||
            !putAll(*transformation, {{DCM_RescaleSlope, f.slope}, {DCM_RescaleIntercept, f.intercept}}))
            return false;
    }
    const QByteArray pixels = allVoxels(frames.size());
    if (dataset.putAndInsertUint16Array(DCM_PixelData, reinterpret_cast<const Uint16*>(pixels.constData()),
                                        static_cast<unsigned long>(pixels.size() / 2))
            .bad())
        return false;
    if (!fixture::save(file, path, xfer))
        return false;
    if (!numberOfFrames)
        return true;
    // Claimed after encoding, which would refuse a count the pixels do not have.
    DcmFileFormat written;
    const QByteArray name = path.toUtf8();
    return written.loadFile(name.constData()).good() && written.loadAllDataIntoMemory().good() &&
           written.getDataset()->putAndInsertString(DCM_NumberOfFrames, numberOfFrames->c_str()).good() &&
           written.saveFile(name.constData(), EXS_Unknown).good();
}

// The frames of writeEnhanced as single files folder/frame1.dcm ...: the same attributes at
// the top level of each.
inline QStringList writeSingles(const QString& folder, const std::vector<Frame>& frames) {
    QDir().mkpath(folder);
    QStringList files;
    for (std::size_t k = 0; k < frames.size(); ++k) {
        const QString path = QDir(folder).filePath(QStringLiteral("frame%1.dcm").arg(k + 1));
        const auto attributes = common({{DCM_InstanceNumber, std::to_string(k + 1)},
                                        {DCM_ImageOrientationPatient, "1\\0\\0\\0\\1\\0"},
                                        {DCM_ImagePositionPatient, "0\\0\\" + series::decimal(frames[k].z)},
                                        {DCM_PixelSpacing, "0.5\\0.5"},
                                        {DCM_SliceThickness, "2"},
                                        {DCM_RescaleSlope, frames[k].slope},
                                        {DCM_RescaleIntercept, frames[k].intercept}});
        if (!fixture::write(path, attributes, fixture::words(series::voxels(static_cast<int>(k + 1), kWidth, kHeight))))
            return {};
        files << path;
    }
    return files;
}

// A classic multi-frame file: one position for all frames, with the attributes given.
inline bool writeClassic(const QString& path, std::size_t count, std::vector<fixture::Attribute> attributes) {
    attributes.push_back({DCM_NumberOfFrames, std::to_string(count)});
    return fixture::write(path, common(attributes), allVoxels(count));
}

}  // namespace frames
