#pragma once

#include <QProgressBar>
#include <QTimer>

#include <functional>

// Shows over the 2D view that a load is under way: how many files are read so far out of
// how many, or a busy bar when that is unknown, and a busy cursor over the view. The view
// stays usable meanwhile.
class LoadingIndicator : public QProgressBar {
public:
    explicit LoadingIndicator(QWidget* view);
    ~LoadingIndicator() override;

    // Starts showing `what`; `progress` is asked for the files read so far when `total` > 0.
    void begin(const QString& what, int total, std::function<int()> progress);
    void end();

private:
    void place();
    void poll();

    QTimer poller_;
    std::function<int()> progress_;
    bool busy_ = false;
};
