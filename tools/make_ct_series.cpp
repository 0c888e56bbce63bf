// Writes slices of the sample phantom (512 x 512 x 361 signed 16-bit little-endian
// Hounsfield units, 0.5898 x 0.5898 x 0.5 mm) as one CT series of uncompressed DICOM files,
// instance numbers 1..N from the first slice written, files named slice0001.dcm ...
//
// Usage: make_ct_series <folder> [count = 361] [first slice = 0] [volume = the build's sample]

#include <dcmtk/dcmdata/dctk.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Slice size and slice count of the volume; first + count may reach at most 361.
constexpr int kSize = 512, kDepth = 361;
// Millimetres per pixel and between slices; half of 512 x 0.5898 gives the -150.9888 mm corner
// that centres each slice.
constexpr double kPixel = 0.5898, kSlice = 0.5;
// Stored value = HU + 1024 with slope 1, intercept -1024: the phantom's -1000 ... 1450 HU
// fit 12 unsigned bits.
constexpr int kIntercept = -1024;
// Every UID starts here; study, series and frame of reference get fixed suffixes, so every run
// writes the same series.
const std::string kRoot = "1.2.826.0.1.3680043.10.1143.";

// A tag and its value as DICOM text; numbers are passed as strings as well.
struct Attribute {
    DcmTagKey tag;
    std::string value;
};

bool writeSlice(const std::string& path, int instance, int slice, const std::vector<std::int16_t>& hu) {
    // Corner in millimetres, with z stepping 0.5 mm: slice 10 gives
    // -150.988800\-150.988800\5.000000.
    const std::string position = std::to_string(-kSize * kPixel / 2) + "\\" + std::to_string(-kSize * kPixel / 2) +
                                 "\\" + std::to_string(slice * kSlice);
    // The SOP instance UID ends in slice + 1, not the instance number, so a slice keeps its UID
    // whatever the first slice is.
    const Attribute attributes[] = {
        {DCM_SpecificCharacterSet, "ISO_IR 100"},
        {DCM_ImageType, "ORIGINAL\\PRIMARY\\AXIAL"},
        {DCM_SOPClassUID, UID_CTImageStorage},
        {DCM_SOPInstanceUID, kRoot + "3." + std::to_string(slice + 1)},
        {DCM_StudyDate, "20250101"},
        {DCM_StudyTime, "120000"},
        {DCM_Modality, "CT"},
        {DCM_Manufacturer, "QX"},
        {DCM_StudyDescription, "Head phantom"},
        {DCM_SeriesDescription, "Head phantom 0.5 mm"},
        {DCM_PatientName, "Phantom^Head"},
        {DCM_PatientID, "QX0001"},
        {DCM_PatientBirthDate, "19850101"},
        {DCM_PatientSex, "O"},
        {DCM_PatientAge, "040Y"},
        {DCM_SliceThickness, "0.5"},
        {DCM_KVP, "120"},
        {DCM_SpacingBetweenSlices, "0.5"},
        {DCM_PatientPosition, "HFS"},
        {DCM_StudyInstanceUID, kRoot + "1"},
        {DCM_SeriesInstanceUID, kRoot + "2"},
        {DCM_StudyID, "1"},
        {DCM_SeriesNumber, "1"},
        {DCM_InstanceNumber, std::to_string(instance)},
        {DCM_ImagePositionPatient, position},
        {DCM_ImageOrientationPatient, "1\\0\\0\\0\\1\\0"},
        {DCM_FrameOfReferenceUID, kRoot + "4"},
        {DCM_SliceLocation, std::to_string(slice * kSlice)},
        {DCM_SamplesPerPixel, "1"},
        {DCM_PhotometricInterpretation, "MONOCHROME2"},
        {DCM_Rows, std::to_string(kSize)},
        {DCM_Columns, std::to_string(kSize)},
        {DCM_PixelSpacing, "0.5898\\0.5898"},
        {DCM_BitsAllocated, "16"},
        {DCM_BitsStored, "12"},
        {DCM_HighBit, "11"},
        {DCM_PixelRepresentation, "0"},
        {DCM_WindowCenter, "50"},
        {DCM_WindowWidth, "350"},
        {DCM_RescaleIntercept, std::to_string(kIntercept)},
        {DCM_RescaleSlope, "1"},
        {DCM_RescaleType, "HU"},
    };
    DcmFileFormat file;
    DcmDataset& dataset = *file.getDataset();
    for (const Attribute& a : attributes)
        if (dataset.putAndInsertString(a.tag, a.value.c_str()).bad())
            return false;
    std::vector<Uint16> stored(hu.size());
    // Stored = HU + 1024 within 12 bits: -1000 becomes 24, 1450 becomes 2474, and values outside
    // -1024 ... 3071 HU are clamped to 0 or 4095.
    std::transform(hu.begin(), hu.end(), stored.begin(),
                   [](std::int16_t v) { return static_cast<Uint16>(std::clamp(v - kIntercept, 0, 4095)); });
    // Saved as explicit VR little endian, uncompressed; false if inserting the pixels or saving
    // fails.
    return dataset.putAndInsertUint16Array(DCM_PixelData, stored.data(), static_cast<unsigned long>(stored.size())).good() &&
           file.saveFile(path.c_str(), EXS_LittleEndianExplicit).good();
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args.size() > 4) {
        std::fprintf(stderr, "usage: make_ct_series <folder> [count] [first slice] [volume.raw]\n");
        return 2;
    }
    const std::string volume = args.size() > 3 ? args[3] : QX_SAMPLE_VOLUME;
    const int count = args.size() > 1 ? std::stoi(args[1]) : kDepth;
    const int first = args.size() > 2 ? std::stoi(args[2]) : 0;
    // The range must lie inside the 361 slices: first 355 with count 10 would end at 364 and is
    // rejected.
    if (count < 1 || first < 0 || first + count > kDepth) {
        std::fprintf(stderr, "make_ct_series: slices %d..%d are outside 0..%d\n", first, first + count - 1, kDepth - 1);
        return 2;
    }
    std::ifstream in(volume, std::ios::binary);
    // Skips whole slices of 512 x 512 two-byte values: first 100 starts at byte 52,428,800.
    in.seekg(static_cast<std::streamoff>(first) * kSize * kSize * 2);
    std::vector<std::int16_t> hu(static_cast<std::size_t>(kSize) * kSize);
    for (int i = 0; i < count; ++i) {
        // Each pass reads the next slice into the same buffer; a short read ends with status 1,
        // keeping the files already written.
        if (!in.read(reinterpret_cast<char*>(hu.data()), static_cast<std::streamsize>(hu.size() * 2))) {
            std::fprintf(stderr, "make_ct_series: cannot read %s\n", volume.c_str());
            return 1;
        }
        char name[32];
        // Names and instance numbers count from 1 for the first slice written, while first + i
        // stays the slice's own index.
        std::snprintf(name, sizeof name, "/slice%04d.dcm", i + 1);
        if (!writeSlice(args[0] + name, i + 1, first + i, hu)) {
            std::fprintf(stderr, "make_ct_series: cannot write %s%s\n", args[0].c_str(), name);
            return 1;
        }
    }
    return 0;
}
