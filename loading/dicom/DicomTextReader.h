#pragma once

#include <QString>

#include <memory>
#include <optional>

class DcmItem;
class DcmTagKey;
class DcmSpecificCharacterSet;

// Reads the text values of one data set as Unicode. Values in a character set other than
// UTF-8 go through the toolkit's conversion; where that fails, or the bytes are no valid
// UTF-8, they are read as Latin-1, so that a value never comes out empty.
class DicomTextReader {
public:
    explicit DicomTextReader(DcmItem& item);
    ~DicomTextReader();
    DicomTextReader(const DicomTextReader&) = delete;
    DicomTextReader& operator=(const DicomTextReader&) = delete;

    // Absent when the attribute is missing or has no value.
    std::optional<QString> text(const DcmTagKey& tag);

    // The value's bytes as the file holds them, for values that are plain ASCII by
    // definition (UIDs, numbers, code strings).
    std::optional<QByteArray> bytes(const DcmTagKey& tag) const;

private:
    DcmItem& _item;
    QByteArray _characterSet;
    // Made on the first value that needs it: most files never do.
    std::unique_ptr<DcmSpecificCharacterSet> _converter;
    bool _converterFailed = false;
};
