#include "loading/VolumeLoader.h"

#include "kit/core/Dispatch.h"
#include "loading/nrrd/NRRDData.h"
#include "loading/series/SeriesArrangement.h"
#include "loading/series/SeriesReader.h"
#include "loading/series/SeriesVolume.h"

#include <QEventLoop>
#include <QFileInfo>

#include <new>

namespace {

VolumeLoad refused(const QString& message, const QString& informative, const QString& path) {
    VolumeLoad loaded;
    loaded.refusal = {message, informative, path};
    return loaded;
}

// The first two slices' positions say which way the stack goes.
VolumeGeometry seriesGeometry(const SeriesDictionary& dictionary, const QXData& volume) {
    const SeriesDictionary::Record first = dictionary.value(QStringLiteral("1"));
    const SeriesDictionary::Record second = dictionary.value(QStringLiteral("2"));
    return VolumeGeometry::fromDicom({volume.cellspaceX(), volume.cellspaceY(), volume.cellspaceZ()},
                                     first->imageOrientationPatient(), first->imagePositionPatient(),
                                     second ? second->imagePositionPatient() : std::nullopt);
}

// What the files read into the dictionary give, arranged and stacked; `notice` tells what
// was left out before reading.
VolumeLoad seriesOutcome(const std::shared_ptr<SeriesDictionary>& dictionary, const QString& notice,
                         const QString& path) {
    const QString cannotOpen = QStringLiteral("The series could not be opened");
    const SeriesArrangement arrangement = arrangeSeries(dictionary->reads());
    if (arrangement.refused())
        return refused(cannotOpen, notice.isEmpty() ? arrangement.refusal : arrangement.refusal + QLatin1Char('\n') + notice,
                       path);
    dictionary->setSlices(arrangement.slices, arrangement.cellSpaceZ);
    VolumeLoad loaded;
    const QXDicomFile& first = *arrangement.slices.front();
    try {
        loaded.volume = seriesVolume(*dictionary);
    } catch (const std::bad_alloc&) {
        return refused(cannotOpen, QStringLiteral("Its %1 slices of %2 x %3 need %4 bytes, more than could be allocated.")
                                       .arg(arrangement.slices.size())
                                       .arg(first.width())
                                       .arg(first.height())
                                       .arg(first.width() * first.height() * arrangement.slices.size() *
                                            bytesPerVoxel(photometricCode(first.photinterpret()))),
                       path);
    }
    if (!loaded.volume)
        return refused(cannotOpen, QStringLiteral("Its slices could not be stacked."), path);
    dictionary->setStack(loaded.volume->data());
    loaded.series = dictionary;
    loaded.patientName = first.patientName();
    loaded.patientID = first.patientID();
    loaded.patientAge = first.patientAge();
    loaded.patientSex = first.patientSex();
    loaded.modality = first.modality();
    loaded.transferSyntax = first.xfer2();
    loaded.photometric = photometricCode(first.photinterpret());
    loaded.source = {path, first.seriesInstanceUID(), first.patientName(), first.seriesDescription(), first.studyDate()};
    loaded.geometry = seriesGeometry(*dictionary, *loaded.volume);
    QStringList name;
    for (const QString& part : {readablePersonName(first.patientName()), first.seriesDescription().trimmed()})
        if (!part.isEmpty())
            name << part;
    loaded.volumeName = name.join(QStringLiteral(", "));
    loaded.windowSettings = first.windowSettings();
    QStringList notices{notice, arrangement.notice};
    notices.removeAll(QString());
    loaded.notice = notices.join(QLatin1Char('\n'));
    return loaded;
}

VolumeLoad importOutcome(const NRRDHeader& header, const QString& headerPath, const QString& dataPath) {
    QString error;
    NRRDfmt record = header.fmt;
    record.data = readNRRDData(header, dataPath, &error);
    if (!record.data)
        return refused(QStringLiteral("The NRRD volume could not be imported"), error, headerPath);
    VolumeLoad loaded;
    loaded.volume = std::make_shared<QXData>();
    QXData& volume = *loaded.volume;
    volume.setWidth(record.width);
    volume.setHeight(record.height);
    volume.setDepth(record.depth);
    volume.setCellspaceX(record.cellspaceX);
    volume.setCellspaceY(record.cellspaceY);
    volume.setCellspaceZ(record.cellspaceZ);
    volume.setWw(kNRRDWindowWidth);
    volume.setWl(kNRRDWindowLevel);
    volume.setData(record.data);
    loaded.patientName = QFileInfo(headerPath).completeBaseName();
    loaded.volumeName = QFileInfo(headerPath).fileName();
    loaded.modality = QStringLiteral("OT");
    loaded.transferSyntax = QStringLiteral("NRRD ") + record.encoding;
    loaded.source.path = headerPath;
    loaded.geometry = VolumeGeometry::fromAxisVectors({record.cellspaceX, record.cellspaceY, record.cellspaceZ},
                                                      record.spaceDirections, record.spaceOrigin);
    loaded.import = std::move(record);
    return loaded;
}

VolumeLoad stopped(const QString& path) {
    return refused(QStringLiteral("The load was stopped"), QStringLiteral("A newer load began, or the window closed."),
                   path);
}

}  // namespace

VolumeLoader::VolumeLoader(const OpenRequest& request) : path_(request.path) {
    switch (request.kind) {
    case OpenRequest::Kind::Refused:
        refusal_ = VolumeLoad();
        refusal_->refusal = request.refusal;
        return;
    case OpenRequest::Kind::Series:
        files_ = request.files;
        notice_ = request.notice;
        series_ = std::make_shared<SeriesDictionary>(files_.size());
        return;
    case OpenRequest::Kind::NRRD:
        break;
    }
    headerPath_ = request.files.first();
    QString error;
    header_ = readNRRDHeader(headerPath_, &error);
    if (!header_) {
        refusal_ = refused(QStringLiteral("The NRRD header could not be read"), error, headerPath_);
        return;
    }
    dataPath_ = nrrdDataPath(*header_, headerPath_);
}

QString VolumeLoader::description() const {
    return series_ ? QStringLiteral("Reading %1 files").arg(files_.size())
                   : QStringLiteral("Reading %1").arg(QFileInfo(dataPath_).fileName());
}

int VolumeLoader::fileCount() const { return static_cast<int>(files_.size()); }

std::function<int()> VolumeLoader::progress() const {
    if (!series_)
        return nullptr;
    return [weak = std::weak_ptr(series_)] {
        const auto d = weak.lock();
        return d ? static_cast<int>(d->count()) : 0;
    };
}

void VolumeLoader::start(std::function<void(VolumeLoad)> done) const {
    if (refusal_) {
        done(*refusal_);
        return;
    }
    if (series_) {
        readSeries(
            files_, series_,
            [dictionary = series_, notice = notice_, path = path_, cancellation = cancellation_, done = std::move(done)] {
                done(cancellation.isCancelled() ? stopped(path) : seriesOutcome(dictionary, notice, path));
            },
            cancellation_);
        return;
    }
    // Reading and inflating a large volume takes a while: off the main thread, so that the
    // window stays usable.
    dispatch::globalQueue().async([header = *header_, headerPath = headerPath_, dataPath = dataPath_,
                                   cancellation = cancellation_, done = std::move(done)] {
        VolumeLoad loaded = cancellation.isCancelled() ? stopped(headerPath) : importOutcome(header, headerPath, dataPath);
        dispatch::mainQueue().async([loaded = std::move(loaded), done] { done(loaded); });
    });
}

VolumeLoad loadVolume(const QString& path) {
    std::optional<VolumeLoad> outcome;
    QEventLoop loop;
    VolumeLoader(OpenRequest::forPath(path, true)).start([&](VolumeLoad loaded) {
        outcome = std::move(loaded);
        loop.quit();
    });
    if (!outcome)
        loop.exec();
    return std::move(*outcome);
}
