#pragma once

#include "network/ArchiveCancellation.h"
#include "network/ArchiveSettings.h"
#include "network/ArchiveStatus.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// Our storage service for one retrieve by C-MOVE: listens on the settings' port under our
// AE title while the move runs, writes each image into the folder (under a ".part" name
// until it is whole, as a C-GET does) and stops when the retrieve ends.
class MoveDestination {
public:
    MoveDestination(const ArchiveSettings& settings, const QString& folder,
                    std::function<void(const QString&)> arrived, ArchiveCancellation cancellation);
    ~MoveDestination();
    MoveDestination(const MoveDestination&) = delete;
    MoveDestination& operator=(const MoveDestination&) = delete;

    // Opens the port and begins to accept; fails when the port cannot be had.
    ArchiveStatus start();
    // Ends the service once the association it serves, if any, has ended; waits for it.
    void stop();
    int stored() const;

private:
    class SCP;
    std::unique_ptr<SCP> scp_;
    std::thread thread_;
    quint16 port_;
};
