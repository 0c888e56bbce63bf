#pragma once

#include <string_view>

// The names the viewer shows for a transfer syntax UID.
struct TransferSyntaxNames {
    // Short name for the labels; "OTHER" for every syntax without one.
    std::string_view xfer2;
    // The DICOM keyword (PS3.6); the UID itself for a syntax without a known keyword.
    std::string_view keyword;
    // The descriptive name: the toolkit's own ("JPEG Lossless, Non-hierarchical, First-Order
    // Prediction"), ours for the syntaxes newer than the toolkit ("JPEG XL"), the UID itself
    // for one that neither knows.
    std::string_view name;
};

TransferSyntaxNames transferSyntaxNames(std::string_view uid);
