#pragma once

#include <QEventLoop>

#include <thread>

// Runs `work` on a thread of its own and gives its result, the caller's events going on
// meanwhile: a blocking DIMSE call would otherwise freeze the windows up to its timeouts,
// and a Cancel button could never be pressed.
template <typename Work>
auto offGuiThread(Work work) -> decltype(work()) {
    decltype(work()) result;
    QEventLoop loop;
    std::thread worker([&] {
        result = work();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    return result;
}
