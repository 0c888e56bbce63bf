/*
 * Receives a WADO-RS series answer both as the HTTP body and as the multipart reader's sink:
 * begin() builds a MultipartReader on this object from the answer's Content-Type, take() feeds it,
 * and end() asks whether the closing delimiter came. The reader calls back partBegins, partData
 * and partEnds, which open, fill and rename one file per part. A failure on either side comes back
 * as a non-empty message naming the server.
 */
#include "network/WadoSeriesFiles.h"

#include "network/ArchiveCache.h"

WadoSeriesFiles::WadoSeriesFiles(QString serverName, QString folder, std::int64_t partBytes,
                                 std::function<void(const QString&)> arrived)
    : serverName_(std::move(serverName)), folder_(std::move(folder)), partBytes_(partBytes),
      arrived_(std::move(arrived)) {}

WadoSeriesFiles::~WadoSeriesFiles() {
    // partEnds closes each file it finishes, so a file still open here is a part cut off by the
    // answer's end or a failure.
    if (file_.isOpen())
        file_.remove();
}

QString WadoSeriesFiles::damaged(const QString& why) const {
    return QStringLiteral("%1 sent a series that cannot be read: %2").arg(serverName_, why);
}

QString WadoSeriesFiles::begin(const QByteArray& contentType) {
    QString problem;
    const std::optional<QByteArray> boundary = MultipartReader::boundaryOf(contentType, &problem);
    if (!boundary)
        return damaged(problem);
    // Only the part bound comes from the settings; the header and preamble bound keeps its default
    // of 16 KiB.
    reader_ = std::make_unique<MultipartReader>(*boundary, MultipartReader::Limits{.partBytes = partBytes_}, *this);
    return {};
}

QString WadoSeriesFiles::take(QByteArrayView bytes) {
    // Bytes before begin(), or after a begin() that failed, have no reader to go to.
    if (!reader_)
        return damaged(QStringLiteral("the answer has no type"));
    return reader_->feed(bytes) ? QString() : damaged(reader_->problem());
}

QString WadoSeriesFiles::end() {
    if (!reader_)
        return damaged(QStringLiteral("the answer has no type"));
    if (reader_->finish())
        return {};
    return QStringLiteral("%1 ended its answer before the series was complete: %2").arg(serverName_, reader_->problem());
}

QString WadoSeriesFiles::partBegins(const MultipartHeaders& headers) {
    // A part without a Content-Type is taken; the value is matched by prefix, so
    // "application/dicom; transfer-syntax=..." passes.
    for (const auto& [name, value] : headers)
        if (name.compare("Content-Type", Qt::CaseInsensitive) == 0 &&
            !value.toLower().startsWith("application/dicom"))
            return QStringLiteral("part %1 is %2, not application/dicom")
                .arg(images_ + 1)
                .arg(QString::fromLatin1(value.left(100)));
    // `images_` counts only renamed files, so the next file is numbered one past them.
    file_.setFileName(ArchiveCache::imageFile(folder_, images_ + 1) + QStringLiteral(".part"));
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QStringLiteral("The image could not be written to %1: %2").arg(file_.fileName(), file_.errorString());
    return {};
}

QString WadoSeriesFiles::partData(QByteArrayView bytes) {
    if (file_.write(bytes.data(), bytes.size()) != bytes.size())
        return QStringLiteral("The image could not be written to %1: %2").arg(file_.fileName(), file_.errorString());
    return {};
}

QString WadoSeriesFiles::partEnds() {
    const QString whole = ArchiveCache::imageFile(folder_, images_ + 1);
    file_.close();
    // Closing flushes the file, so a write that failed only at the flush is caught here; the part
    // is removed whatever went wrong.
    if (file_.error() != QFileDevice::NoError || !file_.rename(whole)) {
        const QString why = file_.errorString();
        file_.remove();
        return QStringLiteral("The image could not be written to %1: %2").arg(whole, why);
    }
    ++images_;
    arrived_(whole);
    return {};
}
