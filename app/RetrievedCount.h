#pragma once

#include <QString>

// What a retrieve has brought so far, as the Query/Retrieve window and the retrieve's
// progress dialog show it.
struct RetrievedCount {
    int images = 0;
    qint64 bytes = 0;

    void add(qint64 imageBytes) {
        ++images;
        bytes += imageBytes;
    }
    // "6 images, 0.4 MB"
    QString text() const;
    // The megabytes alone, to one decimal: "0.4".
    QString megabytes() const;
};
