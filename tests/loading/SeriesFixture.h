#pragma once

// Small DICOM series for the loader's tests: slices of a few voxels whose values tell
// which slice they are, with the attributes that decide how a series is stacked.

#include "DicomFixture.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace series {

struct Slice {
    std::optional<int> instance;  // absent: no InstanceNumber
    std::string seriesUID = "1.2.826.0.1.3680043.10.1143.9.1";
    std::optional<std::string> seriesNumber;
    double z = 0;                 // ImagePositionPatient along the normal of an axial slice
    double y = 0;                 // and across it, along the columns
    bool positioned = true;       // false: no ImagePositionPatient
    std::string orientation = "1\\0\\0\\0\\1\\0";
    std::optional<std::string> sliceThickness;
    int width = 4;
    int height = 3;
    std::string photometric = "MONOCHROME2";
    std::optional<std::string> spacingBetweenSlices;
    std::string patientName = "Series^Fixture";
    E_TransferSyntax xfer = EXS_LittleEndianExplicit;
};

// Voxel i of the slice written for `instance`: instance * 100 + i, so every slice differs.
inline std::vector<std::uint16_t> voxels(int instance, int width, int height) {
    std::vector<std::uint16_t> v(static_cast<std::size_t>(width * height));
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<std::uint16_t>(instance * 100 + static_cast<int>(i));
    return v;
}

// A number as a decimal string that reads back as the same double.
inline std::string decimal(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

inline bool write(const QString& path, const Slice& s) {
    const bool colour = s.photometric == "RGB";
    std::vector<fixture::Attribute> changes{
        {DCM_Modality, "CT"},
        {DCM_PatientName, s.patientName},
        {DCM_SeriesInstanceUID, s.seriesUID},
        {DCM_SeriesNumber, s.seriesNumber},
        {DCM_SeriesDescription, "Fixture " + s.seriesUID.substr(s.seriesUID.size() - 1)},
        {DCM_InstanceNumber, s.instance ? std::optional(std::to_string(*s.instance)) : std::nullopt},
        {DCM_ImagePositionPatient,
         s.positioned ? std::optional("0\\" + decimal(s.y) + "\\" + decimal(s.z)) : std::nullopt},
        {DCM_ImageOrientationPatient, s.orientation},
        {DCM_SliceThickness, s.sliceThickness},
        {DCM_PixelSpacing, "0.5\\0.5"},
        {DCM_PhotometricInterpretation, s.photometric},
        {DCM_SpacingBetweenSlices, s.spacingBetweenSlices},
    };
    if (colour) {
        changes.insert(changes.end(), {{DCM_SamplesPerPixel, "3"}, {DCM_BitsAllocated, "8"}, {DCM_BitsStored, "8"},
                                       {DCM_HighBit, "7"}, {DCM_PlanarConfiguration, "0"}});
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(s.width * s.height * 3));
        for (std::size_t i = 0; i < rgb.size(); ++i)
            rgb[i] = static_cast<std::uint8_t>(s.instance.value_or(1) * 10 + static_cast<int>(i));
        return fixture::write(path, fixture::image(s.width, s.height, changes), fixture::bytes(rgb));
    }
    return fixture::write(path, fixture::image(s.width, s.height, changes),
                          fixture::words(voxels(s.instance.value_or(1), s.width, s.height)), s.xfer);
}

// The files of writeSeries: folder/slice1.dcm ... folder/slice<count>.dcm.
inline QStringList seriesFiles(const QString& folder, int count) {
    QStringList files;
    for (int k = 1; k <= count; ++k)
        files << QDir(folder).filePath(QStringLiteral("slice%1.dcm").arg(k));
    return files;
}

// A series of `count` slices numbered 1 ... count, z = 2 mm apart, written as seriesFiles.
inline bool writeSeries(const QString& folder, int count, Slice base = {}) {
    QDir().mkpath(folder);
    const QStringList files = seriesFiles(folder, count);
    for (int k = 1; k <= count; ++k) {
        base.instance = k;
        base.z = 2.0 * (k - 1);
        if (!write(files[k - 1], base))
            return false;
    }
    return true;
}

}  // namespace series
