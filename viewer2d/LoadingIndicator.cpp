/*
 * Overlays a progress bar on its parent view while something loads. begin() sets the range and
 * text, centres and shows the bar, sets the busy cursor once, and starts a 100 ms poll only when
 * there is a count to ask for; end() undoes each of these, and the destructor calls it.
 */
#include "viewer2d/LoadingIndicator.h"

#include <QGuiApplication>

#include <algorithm>

LoadingIndicator::LoadingIndicator(QWidget* view) : QProgressBar(view) {
    setTextVisible(true);
    setAlignment(Qt::AlignCenter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    poller_.setInterval(100);
    connect(&poller_, &QTimer::timeout, this, &LoadingIndicator::poll);
}

void LoadingIndicator::begin(const QString& what, int total, std::function<int()> progress) {
    // A total of 0 or less gives a 0 to 0 range, which QProgressBar shows as a busy bar, and the
    // callback is dropped so it is never polled.
    progress_ = total > 0 ? std::move(progress) : nullptr;
    setRange(0, total > 0 ? total : 0);
    setValue(0);
    setFormat(total > 0 ? what + QStringLiteral(": %v of %m") : what);
    place();
    show();
    raise();
    // The overlay over the view sets cursors of its own; the busy one must win over them.
    if (!busy_)
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    busy_ = true;
    if (progress_)
        poller_.start();
}

void LoadingIndicator::end() {
    poller_.stop();
    progress_ = nullptr;
    hide();
    if (busy_)
        QGuiApplication::restoreOverrideCursor();
    busy_ = false;
}

LoadingIndicator::~LoadingIndicator() { end(); }

void LoadingIndicator::place() {
    const QWidget* view = parentWidget();
    const int width = std::min(360, view->width() - 20);
    setGeometry((view->width() - width) / 2, view->height() / 2 - 12, std::max(width, 40), 24);
}

void LoadingIndicator::poll() {
    if (progress_)
        setValue(progress_());
    // Placing on every tick keeps the bar centred if the view is resized during the load.
    place();
}
