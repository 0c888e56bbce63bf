#pragma once

#include "network/DicomWebClient.h"
#include "network/MultipartReader.h"

#include <QFile>
#include <QString>

#include <functional>
#include <memory>

// The body of a WADO-RS answer for a series, written as it streams: each part of the
// multipart body becomes one file of the retrieve's folder (NAME.part while it is written,
// renamed once whole) and `arrived` hears of it then, so the loader reads it while later
// parts still come. A part still being written when the answer ends or fails is removed.
class WadoSeriesFiles : public HttpBody, public MultipartSink {
public:
    WadoSeriesFiles(QString serverName, QString folder, std::int64_t partBytes,
                    std::function<void(const QString& file)> arrived);
    ~WadoSeriesFiles() override;

    QString begin(const QByteArray& contentType) override;
    QString take(QByteArrayView bytes) override;
    QString end() override;

    // The files written whole.
    int images() const { return images_; }

    QString partBegins(const MultipartHeaders& headers) override;
    QString partData(QByteArrayView bytes) override;
    QString partEnds() override;

private:
    QString damaged(const QString& why) const;

    QString serverName_;
    QString folder_;
    std::int64_t partBytes_;
    std::function<void(const QString&)> arrived_;
    std::unique_ptr<MultipartReader> reader_;
    QFile file_;
    int images_ = 0;
};
