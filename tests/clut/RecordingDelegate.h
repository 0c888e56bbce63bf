#pragma once

#include "clut/ClutOpacityViewDelegate.h"

#include <functional>
#include <vector>

// Keeps every export it receives, in order; may run a hook from inside the call.
struct RecordingDelegate : ClutOpacityViewDelegate {
    struct Export {
        QList<QPointF> points;
        qint32 index;
    };

    void updateCLUT(const QList<QPointF>& points, qint32 index) override {
        exports.push_back({points, index});
        if (hook)
            hook();
    }

    std::vector<qint32> slotIndexes() const {
        std::vector<qint32> result;
        for (const Export& e : exports)
            result.push_back(e.index);
        return result;
    }

    std::vector<Export> exports;
    std::function<void()> hook;
};
