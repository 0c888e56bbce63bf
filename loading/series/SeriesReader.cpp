#include "loading/series/SeriesReader.h"

#include "kit/core/Dispatch.h"
#include "kit/core/Log.h"

#include <new>

std::array<FileRange, 17> readingChunks(qsizetype fileCount) {
    // The file count as the 32-bit value it is shifted from.
    const qsizetype chunk = static_cast<qsizetype>(static_cast<std::uint32_t>(fileCount) >> 4);
    std::array<FileRange, 17> chunks;
    for (qsizetype k = 0; k < 16; ++k)
        chunks[static_cast<std::size_t>(k)] = {k * chunk, (k + 1) * chunk};
    chunks[16] = {16 * chunk, fileCount};
    return chunks;
}

void readSeriesFile(const QString& path, qsizetype index, SeriesDictionary& into) {
    // Memory the toolkit cannot have for one file makes that file unreadable, not the
    // load fail: nothing may leave a reading task.
    std::vector<std::shared_ptr<QXDicomFile>> frames;
    QString unopened;
    try {
        frames = QXDicomFile::readFrames(path, &into.arena(), &unopened);
    } catch (const std::bad_alloc&) {
        qCWarning(qxLoading) << path << "could not be read: out of memory";
    }
    if (frames.size() <= 1) {
        into.fileRead({path, frames.empty() ? nullptr : std::move(frames.front()), index, 0, unopened});
        return;
    }
    // The frames of a multi-frame file are arranged like the files of a series.
    for (std::size_t k = 0; k < frames.size(); ++k)
        into.fileRead({path, std::move(frames[k]), index, static_cast<qsizetype>(k + 1), {}});
}

void readSeriesFiles(const QStringList& files, FileRange range, SeriesDictionary& into,
                     const LoadCancellation& cancellation) {
    for (qsizetype i = range.begin; i < range.end && !cancellation.isCancelled(); ++i)
        readSeriesFile(files[i], i, into);
}

void readSeries(const QStringList& files, const std::shared_ptr<SeriesDictionary>& into, std::function<void()> done,
                const LoadCancellation& cancellation) {
    if (files.size() < kParallelReadFiles) {
        readSeriesFiles(files, {0, files.size()}, *into, cancellation);
        done();
        return;
    }
    const dispatch::Group group;
    const std::array<FileRange, 17> chunks = readingChunks(files.size());
    for (std::size_t k = 0; k < chunks.size(); ++k)
        group.async(dispatch::globalQueue(), [files, range = chunks[k], into, k, cancellation] {
            readSeriesFiles(files, range, *into, cancellation);
            if (k < 16)
                qCDebug(qxLoading, "file reading %d finished", static_cast<int>(k));
            else
                qCDebug(qxLoading, "file reading last finished");
        });
    group.notify(dispatch::mainQueue(), std::move(done));
}
