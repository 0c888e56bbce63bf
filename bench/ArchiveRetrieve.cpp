// Retrieves one series from an archive into a cache folder and loads it, as
// `qxviewer --info dicom://...` does, with the images read as they arrive ("overlap") or
// only once all have arrived ("after"): the two sides of the overlap's figure.
//
// Usage: archive_retrieve <dicom://AET@HOST:PORT/STUDY/SERIES> <overlap|after> <cache folder>

#include "network/ArchiveAddress.h"
#include "network/ArchiveSeriesLoad.h"
#include "network/DimseTransport.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    QString problem;
    const auto address = arguments.size() == 4 ? ArchiveAddress::parse(arguments[1], &problem) : std::nullopt;
    if (!address || (arguments[2] != QLatin1String("overlap") && arguments[2] != QLatin1String("after"))) {
        std::fprintf(stderr, "usage: archive_retrieve <dicom://AET@HOST:PORT/STUDY/SERIES> <overlap|after> <cache>\n%s\n",
                     qPrintable(problem));
        return 2;
    }
    ArchiveSettings settings = ArchiveSettings::standard();
    settings.cacheFolder = arguments[3];
    DimseTransport transport(*address, settings);
    ArchiveSeriesRequest request{arguments[1], address->studyUID, address->seriesUID};
    request.decodeWhileRetrieving = arguments[2] == QLatin1String("overlap");
    const VolumeLoad loaded = loadArchiveSeries(transport, request, settings);
    if (loaded.refused()) {
        std::fprintf(stderr, "archive_retrieve: %s\n", qPrintable(loaded.refusal.informativeText));
        return 1;
    }
    std::printf("%lu slices\n", static_cast<unsigned long>(loaded.volume->depth()));
    return 0;
}
