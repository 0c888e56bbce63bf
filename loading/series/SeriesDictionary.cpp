/*
 * Implements the series dictionary around one mutex. Reading tasks call fileRead concurrently, in
 * any order, and reads() hands back a sorted copy so that arranging sees file-list order.
 * setSlices then files the chosen records under "1" … "N", and a stack made from them is cached
 * until the next setSlices.
 */
#include "loading/series/SeriesDictionary.h"

#include <QFileInfo>

#include <algorithm>

SeriesDictionary::SeriesDictionary(qsizetype capacity)
    : arena_(std::make_unique<SliceArena>(static_cast<std::size_t>(std::max<qsizetype>(capacity, 0)))) {
    reads_.reserve(static_cast<std::size_t>(std::max<qsizetype>(capacity, 0)));
}

QString SeriesDictionary::FileRead::name() const {
    const QString file = QFileInfo(path).fileName();
    return frame > 0 ? QStringLiteral("%1 frame %2").arg(file).arg(frame) : file;
}

void SeriesDictionary::fileRead(FileRead read) {
    const std::lock_guard lock(mutex_);
    // Frame 0 (a single file) and frame 1 (the first of a multi-frame file) count once, so a
    // 12-frame file adds 1.
    if (read.frame <= 1)
        ++filesRead_;
    reads_.push_back(std::move(read));
}

std::vector<SeriesDictionary::FileRead> SeriesDictionary::reads() const {
    std::vector<FileRead> copy;
    {
        const std::lock_guard lock(mutex_);
        copy = reads_;
    }
    // Sorting happens outside the lock, so tasks still filing wait only for the copy.
    std::sort(copy.begin(), copy.end(), [](const FileRead& a, const FileRead& b) { 
        return a.index != b.index ? a.index < b.index : a.frame < b.frame;
    });
    return copy;
}

void SeriesDictionary::setSlices(const std::vector<Record>& slices, float cellSpaceZ) {
    const std::lock_guard lock(mutex_);
    slices_.clear();
    slices_.reserve(static_cast<qsizetype>(slices.size()));
    for (std::size_t k = 0; k < slices.size(); ++k)
        slices_.insert(QString::number(k + 1), slices[k]);
    cellSpaceZ_ = cellSpaceZ;
    // A stack built from the previous slices would not match these.
    stack_ = nullptr;
}

void SeriesDictionary::setStack(VoxelBuffer stack) {
    const std::lock_guard lock(mutex_);
    stack_ = std::move(stack);
}

VoxelBuffer SeriesDictionary::stack() const {
    const std::lock_guard lock(mutex_);
    return stack_;
}

SeriesDictionary::Record SeriesDictionary::value(const QString& key) const {
    const std::lock_guard lock(mutex_);
    return slices_.value(key);
}

qsizetype SeriesDictionary::count() const {
    const std::lock_guard lock(mutex_);
    // While reading, no slices are filed yet, so 3 files read gives a count of 3.
    return slices_.isEmpty() ? filesRead_ : slices_.size();
}

float SeriesDictionary::cellSpaceZ() const {
    const std::lock_guard lock(mutex_);
    return cellSpaceZ_;
}
