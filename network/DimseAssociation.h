#pragma once

#include "network/ArchiveAddress.h"
#include "network/ArchiveCancellation.h"
#include "network/ArchiveSettings.h"
#include "network/ArchiveStatus.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class DcmDataset;
class GuardedTransportLayer;
class OFCondition;
class ReceiveBudget;

// One association with an archive over the toolkit's DcmSCU: it proposes the presentation
// contexts an operation needs, runs the operation and turns every failure into a message
// naming the server and the reason. The connection goes through GuardedTransportLayer (no
// Nagle delay, cut off past its budget, shut at once by the cancellation).
class DimseAssociation {
public:
    enum class Purpose { Verify, Find, Get, Move };

    DimseAssociation(const ArchiveAddress& address, const ArchiveSettings& settings,
                     ArchiveCancellation cancellation = {});
    ~DimseAssociation();
    DimseAssociation(const DimseAssociation&) = delete;
    DimseAssociation& operator=(const DimseAssociation&) = delete;

    // Connects and negotiates the contexts of the purpose; a Get proposes, for each image
    // storage class, one context per encapsulated syntax the reader decodes (with the
    // native syntax beside it) so that the archive sends what it stores.
    ArchiveStatus open(Purpose purpose);
    ArchiveStatus echo();
    // Sends the keys at study root and hands each pending match's identifier to `match`.
    ArchiveStatus find(DcmDataset& keys, const std::function<void(DcmDataset&)>& match);

    // The sub-operations a retrieve's responses announced, and how many failed.
    struct RetrieveCounts {
        int announced = 0;
        int failed = 0;
    };
    // C-GET of the keys' series: each image is written to `folder` as it arrives, first
    // under a ".part" name and renamed when whole; `arrived` then gets the file.
    ArchiveStatus get(DcmDataset& keys, const QString& folder, const std::function<void(const QString&)>& arrived,
                      RetrieveCounts* counts);
    // C-MOVE of the keys' series to the AE title `destination`.
    ArchiveStatus move(DcmDataset& keys, const QString& destination, RetrieveCounts* counts);

    void release();

private:
    class SCU;
    ArchiveStatus failure(const QString& what, const OFCondition& condition) const;

    ArchiveAddress address_;
    ArchiveSettings settings_;
    ArchiveCancellation cancellation_;
    std::shared_ptr<ReceiveBudget> budget_;
    // Declared before the SCU, so that it outlives every connection the SCU makes with it.
    std::unique_ptr<GuardedTransportLayer> layer_;
    std::unique_ptr<SCU> scu_;
};
