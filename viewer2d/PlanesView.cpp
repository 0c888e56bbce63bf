/*
 * Lays out the 2D window's three plane views and an optional footer, and converts layouts to and
 * from their settings names. Every setter, resize, and footer show or hide ends in place(), which
 * recomputes all geometry from the current size.
 */
#include "viewer2d/PlanesView.h"

#include <QEvent>

#include <algorithm>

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

// Reverse lookup through planeLayoutKey, so the two stay in step; an unknown or empty key gives
// none.
std::optional<PlaneLayout> planeLayoutNamed(const QString& key) {
    for (const PlaneLayout layout : {PlaneLayout::Single, PlaneLayout::OneLargeTwoSmall, PlaneLayout::ThreeEqual})
        if (planeLayoutKey(layout) == key)
            return layout;
    return std::nullopt;
}

// The background is filled, so it shows in the kGap strips between the views.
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

void PlanesView::setFooter(QWidget& footer) {
    footer_ = &footer;
    footer.setParent(this);
    footer.installEventFilter(this);
    place();
}

bool PlanesView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == footer_ && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        place();
    return false;
}

void PlanesView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void PlanesView::place() {
    // Nothing is placed until setViews has given all three, or once any of them is destroyed.
    if (!views_[0] || !views_[1] || !views_[2])
        return;
    const int w = width();
    int h = height();
    if (footer_ && !footer_->isHidden()) {
        // The footer takes at most a third of the height: at 600 high, a footer asking for 250
        // gets 200.
        const int footerHeight = std::min(footer_->hasHeightForWidth() ? footer_->heightForWidth(w)
                                                                       : footer_->sizeHint().height(),
                                          h / 3);
        h -= footerHeight;
        footer_->setGeometry(0, h, w, footerHeight);
    }
    switch (layout_) {
    case PlaneLayout::Single:
        views_[0]->setGeometry(0, 0, w, h);
        break;
    case PlaneLayout::OneLargeTwoSmall: {
        // At 900 by 400 the large view is 600 wide, and the small ones are 298 wide and 199 high,
        // the lower one at y 201.
        const int large = (2 * w) / 3;
        const int small = std::max(w - large - kGap, 0);
        const int upper = (h - kGap) / 2;
        views_[0]->setGeometry(0, 0, large, h);
        views_[1]->setGeometry(large + kGap, 0, small, upper);
        views_[2]->setGeometry(large + kGap, upper + kGap, small, std::max(h - upper - kGap, 0));
        break;
    }
    case PlaneLayout::ThreeEqual: {
        // The last view takes the remainder: at 900 wide the first two are 298 and the third is
        // 300, at x 600.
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
