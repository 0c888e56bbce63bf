#pragma once

#include "loading/dicom/QXDicomFile.h"
#include "loading/series/SliceArena.h"

#include <QHash>
#include <QString>

#include <memory>
#include <mutex>
#include <vector>

// The records of one series load. Reading tasks file what each file gave (its record, or
// nothing) concurrently; once every file is read the chosen slices are filed under "1" ...
// "N" in stacking order. Every access takes the dictionary's own lock, so the window may
// ask for the count while tasks still insert.
class SeriesDictionary {
public:
    using Record = std::shared_ptr<const QXDicomFile>;

    // What one file, or one frame of a multi-frame file, gave: its record, or null when it
    // could not be read.
    struct FileRead {
        QString path;
        Record record;
        qsizetype index = 0;  // position in the file list
        qsizetype frame = 0;  // from 1 for the frames of a multi-frame file, else 0
        QString unopened;     // why the file could not be opened, when it could not

        // "slice3.dcm", or "cine.dcm frame 3" for a frame, for what the user is told.
        QString name() const;
    };

    explicit SeriesDictionary(qsizetype capacity = 0);

    // Where the readers of this load decode their slices, so that stacking them in instance
    // order needs no copy.
    SliceArena& arena() const { return *arena_; }

    void fileRead(FileRead read);
    // What the files gave, in file-list order, frames in file order.
    std::vector<FileRead> reads() const;

    // Replaces the contents with the slices under "1" ... "N" and the slice spacing of the
    // stacked volume.
    void setSlices(const std::vector<Record>& slices, float cellSpaceZ);
    Record value(const QString& key) const;
    // The slices stacked into one buffer, kept once made so that the load's volume record and
    // the slice renderer's take-over share it; setSlices forgets it.
    void setStack(VoxelBuffer stack);
    VoxelBuffer stack() const;
    // The slices filed so far; while reading, the files read so far (a multi-frame file once).
    qsizetype count() const;
    float cellSpaceZ() const;

private:
    mutable std::mutex mutex_;
    std::vector<FileRead> reads_;
    qsizetype filesRead_ = 0;
    QHash<QString, Record> slices_;
    float cellSpaceZ_ = 1;
    VoxelBuffer stack_;
    std::unique_ptr<SliceArena> arena_;
};
