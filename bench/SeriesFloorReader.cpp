// The floor of opening a series: the least a reader of ours has to do with the toolkit.
// Two threads share the ".dcm" files of a folder; each file is parsed by DCMTK, its first
// frame decoded straight into its place in one buffer (files in name order). No rescale, no
// header beyond what decoding needs; the checksum of the buffer keeps the work from being
// optimised away. The viewer's loader, timed against this, can only be slower.
//
// Usage: series_floor_reader <folder> [threads = 2]

#include "loading/DecoderRegistry.h"

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <xxhash.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Failure {
    fs::path file;
    std::string reason;
};

std::vector<fs::path> dicomFiles(const fs::path& folder, std::error_code& error) {
    std::vector<fs::path> files;
    std::error_code unreadable;  // an entry that cannot be examined is not one of the files
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->path().extension() == ".dcm" && it->is_regular_file(unreadable))
            files.push_back(it->path());
    std::sort(files.begin(), files.end());
    return files;
}

// Values longer than this stay in the file until used: the pixel data are read once,
// straight into the decoder or the buffer.
std::optional<std::string> load(DcmFileFormat& file, const fs::path& path) {
    const OFCondition status = file.loadFile(OFFilename(path.c_str()), EXS_Unknown, EGL_noChange, 4096, ERM_autoDetect);
    return status.good() ? std::nullopt : std::optional<std::string>(status.text());
}

DcmPixelData* pixelData(DcmDataset& dataset) {
    DcmElement* element = nullptr;
    if (dataset.findAndGetElement(DCM_PixelData, element).bad() || !element || element->ident() != EVR_PixelData)
        return nullptr;
    return static_cast<DcmPixelData*>(element);
}

// The bytes of the first file's first frame, which every file of the series must have.
std::optional<Uint32> frameBytes(const fs::path& path, std::string& reason) {
    DcmFileFormat file;
    if (const auto failed = load(file, path)) {
        reason = "cannot read: " + *failed;
        return std::nullopt;
    }
    DcmDataset& dataset = *file.getDataset();
    DcmPixelData* pixels = pixelData(dataset);
    Uint32 bytes = 0;
    if (!pixels || pixels->getUncompressedFrameSize(&dataset, bytes).bad() || bytes == 0) {
        reason = "no pixel data whose size the header describes";
        return std::nullopt;
    }
    return bytes;
}

// Decodes the first frame of the file into `slot`, which holds `frame` bytes plus the pad
// to an even size that the toolkit wants.
std::optional<std::string> decodeInto(const fs::path& path, std::uint8_t* slot, Uint32 frame, Uint32 slotBytes) {
    DcmFileFormat file;
    if (const auto failed = load(file, path))
        return "cannot read: " + *failed;
    DcmDataset& dataset = *file.getDataset();
    ensureDecodersRegistered(dataset.getOriginalXfer());
    DcmPixelData* pixels = pixelData(dataset);
    Uint32 bytes = 0;
    if (!pixels || pixels->getUncompressedFrameSize(&dataset, bytes).bad())
        return "no pixel data";
    if (bytes != frame)
        return "a frame of " + std::to_string(bytes) + " bytes where the series has " + std::to_string(frame);
    Uint32 startFragment = 0;
    OFString colorModel;
    if (const OFCondition status = pixels->getUncompressedFrame(&dataset, 0, startFragment, slot, slotBytes, colorModel);
        status.bad())
        return std::string("cannot decode: ") + status.text();
    std::fill(slot + frame, slot + slotBytes, std::uint8_t{0});
    return std::nullopt;
}

int fail(const fs::path& file, const std::string& reason) {
    std::fprintf(stderr, "series_floor_reader: %s: %s\n", file.c_str(), reason.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: series_floor_reader <folder> [threads = 2]\n");
        return 2;
    }
    const fs::path folder = argv[1];
    const int threads = argc > 2 ? std::atoi(argv[2]) : 2;
    if (threads < 1 || threads > 256)
        return fail(argv[2], "the thread count must be 1 to 256");
    std::error_code error;
    const std::vector<fs::path> files = dicomFiles(folder, error);
    if (error)
        return fail(folder, error.message());
    if (files.empty())
        return fail(folder, "no .dcm files");

    std::string reason;
    const auto frame = frameBytes(files.front(), reason);
    if (!frame)
        return fail(files.front(), reason);
    const Uint32 slotBytes = *frame + (*frame & 1);
    std::uint64_t total = 0;
    if (slotBytes < *frame || __builtin_mul_overflow(std::uint64_t{slotBytes}, files.size(), &total) ||
        total > PTRDIFF_MAX)
        return fail(folder, "the stacked frames would not fit in memory");
    std::unique_ptr<std::uint8_t[]> stack;
    try {
        stack = std::make_unique_for_overwrite<std::uint8_t[]>(total);
    } catch (const std::bad_alloc&) {
        return fail(folder, "cannot allocate " + std::to_string(total) + " bytes for the stacked frames");
    }

    std::atomic<std::size_t> next{0};
    std::optional<Failure> failure;
    std::mutex failureMutex;
    {
        std::vector<std::jthread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&] {
                for (std::size_t i = next++; i < files.size(); i = next++) {
                    const auto failed = decodeInto(files[i], stack.get() + i * std::uint64_t{slotBytes}, *frame, slotBytes);
                    if (!failed)
                        continue;
                    const std::lock_guard lock(failureMutex);
                    if (!failure)
                        failure = Failure{files[i], *failed};
                    next = files.size();  // the others stop after their current file
                }
            });
    }
    if (failure)
        return fail(failure->file, failure->reason);
    std::printf("%zu files, %u bytes each, XXH64 %016llx\n", files.size(), static_cast<unsigned>(*frame),
                static_cast<unsigned long long>(XXH64(stack.get(), total, 0)));
    return 0;
}
