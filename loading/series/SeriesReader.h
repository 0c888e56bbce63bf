#pragma once

#include "loading/LoadCancellation.h"
#include "loading/series/SeriesDictionary.h"

#include <QStringList>

#include <array>
#include <functional>
#include <memory>

// A range of the file list, [begin, end).
struct FileRange {
    qsizetype begin = 0;
    qsizetype end = 0;
    bool operator==(const FileRange&) const = default;
};

// Lists of 16 files or more are read by 17 tasks: 16 chunks of n >> 4 files, then the
// remainder (0 to 15 files).
constexpr qsizetype kParallelReadFiles = 16;
std::array<FileRange, 17> readingChunks(qsizetype fileCount);

// Reads one file, the `index`-th of its load, into the dictionary: a record for the file or
// for each of its frames, or the file named as unreadable.
void readSeriesFile(const QString& path, qsizetype index, SeriesDictionary& into);

// Reads the files of the range, in order, into the dictionary; stops before the next file
// once the load is cancelled.
void readSeriesFiles(const QStringList& files, FileRange range, SeriesDictionary& into,
                     const LoadCancellation& cancellation = {});

// Reads every file of the list into the dictionary, then runs `done`: below 16 files on
// the calling thread before returning; otherwise as the 17 tasks on the global queue, with
// `done` on the main queue after the last, and the call returns before any file is read.
// A cancelled load's tasks read no further file; `done` still follows them.
void readSeries(const QStringList& files, const std::shared_ptr<SeriesDictionary>& into, std::function<void()> done,
                const LoadCancellation& cancellation = {});
