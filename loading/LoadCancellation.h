#pragma once

#include <atomic>
#include <memory>

// Asks one load to stop: its readers look between files. Copies share one flag, so the
// window that started a load can give it up while the load's tasks hold their copies.
class LoadCancellation {
public:
    void cancel() const { flag_->store(true); }
    // Given up, or the application is ending and waits for the readers.
    bool isCancelled() const;

private:
    std::shared_ptr<std::atomic<bool>> flag_ = std::make_shared<std::atomic<bool>>(false);
};
