/*
 * Turns what a load read into a VolumeLoad: a DICOM series arranged from the dictionary's reads
 * and stacked, an NRRD record with its voxels, or a refusal that carries the alert's texts. A load
 * counts as refused while its volume is null. seriesLoad stores the arranged slices in the
 * dictionary before stacking, because the stack, the geometry and the first slice's fields are all
 * taken from it afterwards.
 */
#include "loading/VolumeLoad.h"

#include "loading/series/SeriesArrangement.h"
#include "loading/series/SeriesVolume.h"

#include <QFileInfo>

#include <new>

namespace {

// The first two slices' positions say which way the stack goes.
VolumeGeometry seriesGeometry(const SeriesDictionary& dictionary, const QXData& volume) {
    // Records are keyed "1" ... "N" in stacking order; a one-slice series has no "2", so its
    // second position passes as empty.
    const SeriesDictionary::Record first = dictionary.value(QStringLiteral("1"));
    const SeriesDictionary::Record second = dictionary.value(QStringLiteral("2"));
    return VolumeGeometry::fromDicom({volume.cellspaceX(), volume.cellspaceY(), volume.cellspaceZ()},
                                     first->imageOrientationPatient(), first->imagePositionPatient(),
                                     second ? second->imagePositionPatient() : std::nullopt);
}

}  // namespace

QString VolumeLoad::valueUnit() const {
    // Only CT gets a unit; every other modality, an import's "OT" included, gives an empty string.
    return modality == QLatin1String("CT") ? QStringLiteral("HU") : QString();
}

VolumeLoad refusedLoad(const QString& message, const QString& informative, const QString& path) {
    VolumeLoad loaded;
    // The volume stays null, which is what makes refused() true.
    loaded.refusal = {message, informative, path};
    return loaded;
}

VolumeLoad keptLoad(const QString& path) {
    VolumeLoad kept = refusedLoad(QStringLiteral("The current volume was kept"), {}, path);
    // Built as a refusal so callers treat it as no load, with the flag telling them there is no
    // alert to show.
    kept.kept = true;
    return kept;
}

VolumeLoad seriesLoad(const std::shared_ptr<SeriesDictionary>& dictionary, const QString& path, const QString& notice,
                      const QString& series) {
    const QString cannotOpen = QStringLiteral("The series could not be opened");
    const SeriesArrangement arrangement = arrangeSeries(dictionary->reads(), series);
    if (arrangement.refused()) {
        // The arrangement's refusal comes first, and the notice, when there is one, follows on its
        // own line.
        VolumeLoad refused = refusedLoad(
            cannotOpen, notice.isEmpty() ? arrangement.refusal : arrangement.refusal + QLatin1Char('\n') + notice, path);
        // The found stacks are kept even on refusal, so the caller can still list what the files
        // hold.
        refused.seriesFound = arrangement.found;
        return refused;
    }
    // Stacking reads the slices from the dictionary, so they are stored there, with their z
    // spacing, before seriesVolume runs.
    dictionary->setSlices(arrangement.slices, arrangement.cellSpaceZ);
    VolumeLoad loaded;
    const QXDicomFile& first = *arrangement.slices.front();
    try {
        loaded.volume = seriesVolume(*dictionary);
    } catch (const std::bad_alloc&) {
        // The byte count is the first slice's width times its height times the slice count times
        // the bytes per voxel of its photometric code; for example, 300 slices of 512 x 512 at 2
        // bytes per voxel report 157286400.
        return refusedLoad(cannotOpen, QStringLiteral("Its %1 slices of %2 x %3 need %4 bytes, more than could be allocated.")
                                           .arg(arrangement.slices.size())
                                           .arg(first.width())
                                           .arg(first.height())
                                           .arg(first.width() * first.height() * arrangement.slices.size() *
                                                bytesPerVoxel(photometricCode(first.photinterpret()))),
                           path);
    }
    // A null volume without an exception means the slices could not be stacked.
    if (!loaded.volume)
        return refusedLoad(cannotOpen, QStringLiteral("Its slices could not be stacked."), path);
    // The dictionary keeps the stacked voxels alongside its slices.
    dictionary->setStack(loaded.volume->data());
    loaded.series = dictionary;
    loaded.seriesFound = arrangement.found;
    loaded.patientName = first.patientName();
    loaded.patientID = first.patientID();
    loaded.patientAge = first.patientAge();
    loaded.patientSex = first.patientSex();
    loaded.modality = first.modality();
    loaded.transferSyntax = first.xfer2();
    loaded.photometric = photometricCode(first.photinterpret());
    loaded.source = {path, first.seriesInstanceUID(), first.patientName(), first.seriesDescription(), first.studyDate()};
    // The geometry needs the stacked volume's spacings, so it is computed only after stacking.
    loaded.geometry = seriesGeometry(*dictionary, *loaded.volume);
    QStringList name;
    // Parts that are empty after reading or trimming are dropped, so "SHEPP^LOGAN^^PHANTOM" with
    // description " AXIAL " gives "SHEPP LOGAN PHANTOM, AXIAL", and a lone part gets no comma.
    for (const QString& part : {readablePersonName(first.patientName()), first.seriesDescription().trimmed()})
        if (!part.isEmpty())
            name << part;
    loaded.volumeName = name.join(QStringLiteral(", "));
    loaded.windowSettings = first.windowSettings();
    QStringList notices{notice, arrangement.notice};
    // Dropping empty notices keeps the joined text from starting or ending with a blank line.
    notices.removeAll(QString());
    loaded.notice = notices.join(QLatin1Char('\n'));
    loaded.warnings = arrangement.warnings;
    return loaded;
}

VolumeLoad importLoad(const NRRDfmt& record, const QString& headerPath) {
    // The check uses the default two bytes per sample, and an overflowing size product counts as
    // not held.
    if (!holdsVoxels(record.data, record.width, record.height, record.depth))
        return refusedLoad(QStringLiteral("The NRRD volume could not be imported"),
                           QStringLiteral("It holds fewer than the %1 x %2 x %3 voxels of its sizes.")
                               .arg(record.width)
                               .arg(record.height)
                               .arg(record.depth),
                           headerPath);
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
    // The patient name is the header's base name, and the volume name is its full file name.
    loaded.patientName = QFileInfo(headerPath).completeBaseName();
    loaded.volumeName = QFileInfo(headerPath).fileName();
    loaded.modality = QStringLiteral("OT");
    loaded.transferSyntax = QStringLiteral("NRRD ") + record.encoding;
    loaded.source.path = headerPath;
    // Unlike a series, the spacing and orientation come from the header's axis vectors and origin.
    loaded.geometry = VolumeGeometry::fromAxisVectors({record.cellspaceX, record.cellspaceY, record.cellspaceZ},
                                                      record.spaceDirections, record.spaceOrigin);
    return loaded;
}
