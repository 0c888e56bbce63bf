#include "network/ArchiveLocation.h"

#include "network/ArchiveAddress.h"
#include "network/DicomWebAddress.h"
#include "network/DicomWebTransport.h"
#include "network/DimseTransport.h"

bool ArchiveLocation::isArchiveURL(const QString& text) {
    return ArchiveAddress::isArchiveURL(text) || DicomWebAddress::isDicomWebURL(text);
}

std::optional<ArchiveLocation> ArchiveLocation::open(const QString& text, const ArchiveSettings& settings,
                                                     QString* problem) {
    if (DicomWebAddress::isDicomWebURL(text)) {
        std::optional<DicomWebAddress> address = DicomWebAddress::parse(text, problem);
        if (!address)
            return std::nullopt;
        // The UIDs are copied out before the address is moved into the transport.
        ArchiveLocation location{nullptr, address->studyUID, address->seriesUID};
        location.transport =
            std::make_unique<DicomWebTransport>(std::move(*address), DicomWebCredentials::standard(), settings);
        return location;
    }
    std::optional<ArchiveAddress> address = ArchiveAddress::parse(text, problem);
    if (!address)
        return std::nullopt;
    return ArchiveLocation{std::make_unique<DimseTransport>(*address, settings), address->studyUID, address->seriesUID};
}
