#include "viewer2d/PlanesView.h"

namespace {

// A hair of the window's background between the planes, so that their edges read.
constexpr int kGap = 2;

}  // namespace

QString planeLayoutKey(PlaneLayout layout) {
    switch (layout) {
    case PlaneLayout::Single:
        return QStringLiteral("single");
    case PlaneLayout::OneLargeTwoSmall:
        return QStringLiteral("large-small");
    case PlaneLayout::ThreeEqual:
        return QStringLiteral("equal");
    }
    return {};
}

std::optional<PlaneLayout> planeLayoutNamed(const QString& key) {
    for (const PlaneLayout layout : {PlaneLayout::Single, PlaneLayout::OneLargeTwoSmall, PlaneLayout::ThreeEqual})
        if (planeLayoutKey(layout) == key)
            return layout;
    return std::nullopt;
}

PlanesView::PlanesView() { setAttribute(Qt::WA_NoSystemBackground, false); }

void PlanesView::setViews(QWidget& primary, QWidget& second, QWidget& third) {
    views_ = {&primary, &second, &third};
    for (const QPointer<QWidget>& v : views_)
        v->setParent(this);
    place();
}

void PlanesView::setLayout(PlaneLayout layout) {
    layout_ = layout;
    place();
}

void PlanesView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void PlanesView::place() {
    if (!views_[0] || !views_[1] || !views_[2])
        return;
    const int w = width(), h = height();
    switch (layout_) {
    case PlaneLayout::Single:
        views_[0]->setGeometry(0, 0, w, h);
        break;
    case PlaneLayout::OneLargeTwoSmall: {
        const int large = (2 * w) / 3;
        const int small = std::max(w - large - kGap, 0);
        const int upper = (h - kGap) / 2;
        views_[0]->setGeometry(0, 0, large, h);
        views_[1]->setGeometry(large + kGap, 0, small, upper);
        views_[2]->setGeometry(large + kGap, upper + kGap, small, std::max(h - upper - kGap, 0));
        break;
    }
    case PlaneLayout::ThreeEqual: {
        const int third = std::max((w - 2 * kGap) / 3, 0);
        views_[0]->setGeometry(0, 0, third, h);
        views_[1]->setGeometry(third + kGap, 0, third, h);
        views_[2]->setGeometry(2 * (third + kGap), 0, std::max(w - 2 * (third + kGap), 0), h);
        break;
    }
    }
    const bool three = layout_ != PlaneLayout::Single;
    views_[0]->show();
    views_[1]->setVisible(three);
    views_[2]->setVisible(three);
}
