// The floor of opening a series: the least a reader of ours has to do with the toolkit.
// Two threads (or as many as asked) share the ".dcm" files of a folder; each file is parsed by DCMTK, its first
// frame decoded straight into its place in one buffer (files in name order). No rescale, no
// header beyond what decoding needs; the checksum of the buffer keeps the work from being
// optimised away. The viewer's loader, timed against this, can only be slower.
//
// series_floor_reader_charls1 is the same reader with DCMTK's own JPEG-LS decoder (on CharLS 1)
// instead of the viewer's decoders (FloorDecoders.h): the JPEG-LS benchmark's comparison.
//
// Usage: series_floor_reader <folder> [threads = 2]

#include "FloorDecoders.h"

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <sys/mman.h>
#include <xxhash.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The stacked frames, in anonymous memory that the kernel may back with 2 MB pages: the
// first touches of a volume's 4 KB pages can cost more than reading its files (some virtual
// machines trap each one).
struct Unmap {
    std::size_t bytes;
    void operator()(std::uint8_t* stack) const { munmap(stack, bytes); }
};
using Stack = std::unique_ptr<std::uint8_t[], Unmap>;

Stack mapStack(std::size_t bytes) {
    void* stack = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (stack == MAP_FAILED)
        return Stack(nullptr, Unmap{0});
    madvise(stack, bytes, MADV_HUGEPAGE);  // a hint: without it, 4 KB pages
    return Stack(static_cast<std::uint8_t*>(stack), Unmap{bytes});
}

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

// Reads the file's header and finds its pixel data and the bytes of one decoded frame; the
// reason when it cannot. Values longer than the read length stay in the file until used:
// the pixel data are read once, straight into the decoder or the stack.
std::optional<std::string> openFrame(DcmFileFormat& file, const fs::path& path, DcmPixelData*& pixels, Uint32& frame) {
    const OFCondition status = file.loadFile(OFFilename(path.c_str()), EXS_Unknown, EGL_noChange, 4096, ERM_autoDetect);
    if (status.bad())
        return std::string("cannot read: ") + status.text();
    DcmDataset& dataset = *file.getDataset();
    DcmElement* element = nullptr;
    if (dataset.findAndGetElement(DCM_PixelData, element).bad() || !element || element->ident() != EVR_PixelData)
        return "no pixel data";
    pixels = static_cast<DcmPixelData*>(element);
    if (pixels->getUncompressedFrameSize(&dataset, frame).bad() || frame == 0)
        return "no frame size in the header";
    return std::nullopt;
}

// Decodes the first frame of the file into `slot`, which holds `frame` bytes plus the pad
// to an even size that the toolkit wants.
std::optional<std::string> decodeInto(const fs::path& path, std::uint8_t* slot, Uint32 frame, Uint32 slotBytes) {
    DcmFileFormat file;
    DcmPixelData* pixels = nullptr;
    Uint32 bytes = 0;
    if (auto failed = openFrame(file, path, pixels, bytes))
        return failed;
    if (bytes != frame)
        return "a frame of " + std::to_string(bytes) + " bytes where the series has " + std::to_string(frame);
    DcmDataset& dataset = *file.getDataset();
    if (!prepareDecoders(dataset.getOriginalXfer()))
        return std::string("no decoder for ") + DcmXfer(dataset.getOriginalXfer()).getXferName();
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
    int threads = 2;
    if (argc > 2) {
        const std::string_view count = argv[2];
        const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), threads);
        if (error != std::errc() || end != count.data() + count.size() || threads < 1 || threads > 256) {
            std::fprintf(stderr, "series_floor_reader: the thread count must be 1 to 256, not %s\n", argv[2]);
            return 2;
        }
    }
    std::error_code error;
    const std::vector<fs::path> files = dicomFiles(folder, error);
    if (error)
        return fail(folder, error.message());
    if (files.empty())
        return fail(folder, "no .dcm files");

    // Every file must have the first one's frame size.
    Uint32 frame = 0;
    {
        DcmFileFormat first;
        DcmPixelData* pixels = nullptr;
        if (const auto failed = openFrame(first, files.front(), pixels, frame))
            return fail(files.front(), *failed);
    }
    const Uint32 slotBytes = frame + (frame & 1);
    std::uint64_t total = 0;
    if (slotBytes < frame || __builtin_mul_overflow(std::uint64_t{slotBytes}, files.size(), &total) ||
        total > PTRDIFF_MAX)
        return fail(folder, "the stacked frames would not fit in memory");
    const Stack stack = mapStack(total);
    if (!stack)
        return fail(folder, "cannot allocate " + std::to_string(total) + " bytes for the stacked frames");

    std::atomic<std::size_t> next{0};
    std::optional<Failure> failure;
    std::mutex failureMutex;
    {
        std::vector<std::jthread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&] {
                for (std::size_t i = next++; i < files.size(); i = next++) {
                    const auto failed = decodeInto(files[i], stack.get() + i * std::uint64_t{slotBytes}, frame, slotBytes);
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
    std::printf("%zu files, %u bytes each, XXH64 %016llx\n", files.size(), static_cast<unsigned>(frame),
                static_cast<unsigned long long>(XXH64(stack.get(), total, 0)));
    return 0;
}
