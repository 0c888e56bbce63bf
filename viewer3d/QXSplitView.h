#pragma once

#include "kit/ui/SplitView.h"

// The 3D window's split view: the volume above, the transfer-function editor below, and a
// divider drawn in its own grey.
class QXSplitView : public kit::SplitView {
    Q_OBJECT

public:
    explicit QXSplitView(QWidget* parent = nullptr);

    void drawDividerInRect(kit::Canvas& canvas, QRectF rect) override;

    static inline const QColor dividerColor = QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.9f);
};
