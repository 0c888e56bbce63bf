#include "app/VolumeInfo.h"

#include "loading/NRRDData.h"
#include "loading/OpenRequest.h"
#include "loading/SeriesArrangement.h"
#include "loading/SeriesReader.h"
#include "loading/SeriesVolume.h"

#include <QEventLoop>
#include <QFileInfo>

#include <xxhash.h>

namespace {

struct Labels {
    QString patientName;
    QString transferSyntax;
    int photometric = 2;
};

void print(QTextStream& out, const QXData& volume, qint64 ww, qint64 wl, const Labels& labels) {
    const QByteArray& voxels = *volume.data();
    out << "width: " << volume.width() << '\n'
        << "height: " << volume.height() << '\n'
        << "depth: " << volume.depth() << '\n'
        << "spacing: " << volume.cellspaceX() << ' ' << volume.cellspaceY() << ' ' << volume.cellspaceZ() << '\n'
        << "window width: " << ww << '\n'
        << "window level: " << wl << '\n'
        << "photometric: " << labels.photometric << '\n'
        << "patient name: " << labels.patientName << '\n'
        << "transfer syntax: " << labels.transferSyntax << '\n'
        << "xxh64: " << QString::number(XXH64(voxels.constData(), static_cast<std::size_t>(voxels.size()), 0), 16)
                            .rightJustified(16, QLatin1Char('0'))
        << '\n';
}

int refuse(QTextStream& errors, const QString& message, const QString& informative) {
    errors << message << ": " << informative << '\n';
    return 1;
}

int printSeries(const QStringList& files, QTextStream& out, QTextStream& errors) {
    auto dictionary = std::make_shared<SeriesDictionary>(files.size());
    QEventLoop loop;
    bool done = false;
    readSeries(files, dictionary, [&] {
        done = true;
        loop.quit();
    });
    if (!done)
        loop.exec();

    const SeriesArrangement arrangement = arrangeSeries(dictionary->reads());
    if (arrangement.refused())
        return refuse(errors, QStringLiteral("The series could not be opened"), arrangement.refusal);
    if (!arrangement.notice.isEmpty())
        errors << "Some files were not opened: " << arrangement.notice << '\n';
    dictionary->setSlices(arrangement.slices, arrangement.cellSpaceZ);
    const auto volume = seriesVolume(*dictionary);
    if (!volume)
        return refuse(errors, QStringLiteral("The series could not be opened"),
                      QStringLiteral("its slices could not be stacked"));
    const SeriesDictionary::Record first = dictionary->value(QStringLiteral("1"));
    print(out, *volume, static_cast<qint64>(first->ww()), static_cast<qint64>(first->wl()),
          {first->patientName(), first->xfer2(), photometricCode(first->photinterpret())});
    return 0;
}

int printNRRD(const QString& headerPath, QTextStream& out, QTextStream& errors) {
    QString error;
    const auto record = loadNRRDVolume(headerPath, &error);
    if (!record)
        return refuse(errors, QStringLiteral("The NRRD volume could not be imported"), error);
    QXData volume;
    volume.setWidth(record->width);
    volume.setHeight(record->height);
    volume.setDepth(record->depth);
    volume.setCellspaceX(record->cellspaceX);
    volume.setCellspaceY(record->cellspaceY);
    volume.setCellspaceZ(record->cellspaceZ);
    volume.setData(record->data);
    print(out, volume, kNRRDWindowWidth, kNRRDWindowLevel,
          {QFileInfo(headerPath).completeBaseName(), QStringLiteral("NRRD ") + record->encoding, 2});
    return 0;
}

}  // namespace

int printVolumeInfo(const QString& path, QTextStream& out, QTextStream& errors) {
    const OpenRequest request = OpenRequest::forPath(path, true);
    switch (request.kind) {
    case OpenRequest::Kind::Series:
        return printSeries(request.files, out, errors);
    case OpenRequest::Kind::NRRD:
        return printNRRD(request.files.first(), out, errors);
    case OpenRequest::Kind::Refused:
        break;
    }
    return refuse(errors, request.messageText, request.informativeText);
}
