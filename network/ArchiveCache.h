#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// The folders retrieved series are written into, under one root: each retrieve writes a
// folder of its own (".partial" until it is complete), which then takes the series' name
// in place of an older copy; beyond the size kept, the least recently written series go.
class ArchiveCache {
public:
    ArchiveCache(QString root, std::int64_t bytesKept);

    // A new, empty folder for a retrieve of the series; empty when none can be made
    // (*problem says why).
    QString beginRetrieve(const QString& seriesUID, QString* problem) const;
    // The complete folder's final place, replacing the series' older copy; empty when it
    // cannot be moved there (it is then removed).
    QString finishRetrieve(const QString& partial, const QString& seriesUID) const;
    // The file of the retrieve's image `number` (from 1), named by us whatever the server
    // calls it; written as NAME.part until it is whole.
    static QString imageFile(const QString& partial, int number);
    // Removes a retrieve that did not complete, with every file in it.
    static void discard(const QString& partial);
    // Removes the oldest series until the rest fit in the bytes kept; `keep` stays.
    void prune(const QString& keep) const;
    // The image files of the series kept from an earlier retrieve, in the order they came,
    // when there are exactly `images` of them (what the archive lists now); none otherwise.
    // A copy given is marked as used, so that pruning removes it after the others.
    QStringList keptImages(const QString& seriesUID, int images) const;

private:
    QString root_;
    std::int64_t bytesKept_;
};
