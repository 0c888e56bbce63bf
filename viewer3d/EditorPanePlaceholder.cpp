/*
 * Gives the pane the editor model's background colour, and Qt fills it before drawing.
 */
#include "viewer3d/EditorPanePlaceholder.h"

EditorPanePlaceholder::EditorPanePlaceholder(QWidget* parent) : QWidget(parent) {
    QPalette black = palette();
    black.setColor(QPalette::Window, model_.appearance().backgroundColor);
    setPalette(black);
    setAutoFillBackground(true);
}
