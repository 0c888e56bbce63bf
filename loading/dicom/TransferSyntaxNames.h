#pragma once

#include <string_view>

// The names the viewer shows for a transfer syntax UID besides the toolkit's own
// descriptive name.
struct TransferSyntaxNames {
    // Short name for the labels; "OTHER" for every syntax without one.
    std::string_view xfer2;
    // The DICOM keyword (PS3.6); the UID itself for a syntax without a known keyword.
    std::string_view keyword;
};

TransferSyntaxNames transferSyntaxNames(std::string_view uid);
