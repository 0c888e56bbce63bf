/*
 * Builds a parentless, tooltip-styled window that is not activated when shown and lets mouse
 * events through, then resizes and moves it beside the pointer for each new text.
 */
#include "clut/editor/CursorLabel.h"

#include <QToolTip>

namespace {

// Clear of the arrow cursor's image.
const QPoint kOffset(12, 16);

}  // namespace

CursorLabel::CursorLabel()
    : QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setPalette(QToolTip::palette());
    setFont(QToolTip::font());
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setAutoFillBackground(true);
    setMargin(2);
}

void CursorLabel::showText(const QString& text, QPoint globalPosition) {
    if (text.isEmpty()) {
        hide();
        return;
    }
    setText(text);
    // Sized to the new text before moving, so a longer text is not clipped.
    adjustSize();
    move(globalPosition + kOffset);
    show();
}
