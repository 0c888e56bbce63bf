#pragma once

#include <QLabel>

// A small tooltip-like label that follows the pointer, for the editor's hover text.
class CursorLabel : public QLabel {
    Q_OBJECT

public:
    CursorLabel();

    // Shows the text just below and to the right of the pointer at `globalPosition` (screen
    // pixels); an empty text hides the label.
    void showText(const QString& text, QPoint globalPosition);
};
