/*
 * Turns the string values of one DICOM item into QStrings, reading its SpecificCharacterSet once
 * in the constructor. text takes the raw bytes from bytes and sends them through the toolkit's
 * converter only when the set is not UTF-8 and some byte lies outside printable ASCII. The
 * converter is built on first need and then reused. Every result is checked as UTF-8, and Latin-1
 * takes whatever fails that check.
 */
#include "loading/dicom/DicomTextReader.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcspchrs.h>

#include <QStringDecoder>

#include <algorithm>

namespace {

// Every DICOM character set agrees with ASCII on printable characters outside escape
// sequences, so such values need no conversion whatever the set.
bool isPrintableAscii(const QByteArray& bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

bool namesUtf8(const QByteArray& characterSet) {
    return characterSet.isEmpty() || characterSet == "ISO_IR 192" || characterSet == "ISO_IR 6";
}

std::optional<QString> fromUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

}  // namespace

DicomTextReader::DicomTextReader(DcmItem& item) : _item(item) {
    if (const auto characterSet = bytes(DCM_SpecificCharacterSet))
        _characterSet = characterSet->trimmed();
}

DicomTextReader::~DicomTextReader() = default;

std::optional<QByteArray> DicomTextReader::bytes(const DcmTagKey& tag) const {
    const char* value = nullptr;
    Uint32 length = 0;
    // A failed lookup, a null pointer and a zero length all count as absent, so an attribute that
    // is present but empty gives nullopt.
    if (_item.findAndGetString(tag, value, length).bad() || !value || length == 0)
        return std::nullopt;
    return QByteArray(value, static_cast<qsizetype>(length));
}

std::optional<QString> DicomTextReader::text(const DcmTagKey& tag) {
    const auto raw = bytes(tag);
    if (!raw)
        return std::nullopt;
    if (!namesUtf8(_characterSet) && !isPrintableAscii(*raw) && !_converterFailed) {
        if (!_converter) {
            _converter = std::make_unique<DcmSpecificCharacterSet>();
            // Selection runs once per reader; after a failure, every later value skips conversion.
            _converterFailed = _converter->selectCharacterSet(_characterSet.constData()).bad();
        }
        OFString converted;
        if (!_converterFailed &&
            _converter->convertString(raw->constData(), static_cast<size_t>(raw->size()), converted).good() &&
            !converted.empty()) {
            if (auto text = fromUtf8(QByteArray(converted.c_str(), static_cast<qsizetype>(converted.length()))))
                return text;
        }
    }
    if (auto text = fromUtf8(*raw))
        return text;
    // Latin-1 maps every byte to a character, so this last step cannot fail.
    return QString::fromLatin1(*raw);
}
