/*
 * Wraps the bundle's sample record as a VolumeLoad, or as a refusal naming the file when the
 * record holds fewer voxels than its sizes.
 */
#include "loading/SampleVolume.h"

VolumeLoad loadSampleVolume(const kit::Bundle& bundle) {
    // Looked up here as well, so that the refusal can name the file even when the record has no
    // data.
    const QString path = bundle.urlForResource(QStringLiteral("512x512x361-16S"), QStringLiteral("raw"));
    std::shared_ptr<QXData> volume = QXData::initWithBundle(bundle);
    VolumeLoad loaded;
    if (!volume->hasVolume()) {
        loaded.refusal = {QStringLiteral("The sample volume is missing"),
                          QStringLiteral("The file 512x512x361-16S.raw is not beside the program, or is too short."),
                          path};
        return loaded;
    }
    loaded.source.path = path;
    loaded.geometry = VolumeGeometry::identity({volume->cellspaceX(), volume->cellspaceY(), volume->cellspaceZ()});
    loaded.volumeName = QStringLiteral("Sample volume");
    loaded.modality = QStringLiteral("CT");
    loaded.volume = std::move(volume);
    return loaded;
}
