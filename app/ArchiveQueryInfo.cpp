/*
 * Answers one command-line archive query. It opens the address as an ArchiveLocation, asks its
 * transport for the matching studies and then for each study's series, and writes one line per
 * study with its series indented below. Any failure, whether opening the location or any single
 * lookup, prints the message on `errors` and returns 1.
 */
#include "app/ArchiveQueryInfo.h"

#include "network/ArchiveLocation.h"

namespace {

// A negative count means the archive gave none. Traced: countText(-1, "image", "images") gives "?
// images", countText(1, ...) gives "1 image" and countText(3, ...) gives "3 images".
QString countText(int n, const char* one, const char* many) {
    return n < 0 ? QStringLiteral("? %1").arg(QLatin1String(many))
                 : QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

}  // namespace

int printArchiveQuery(const QString& url, const StudyQuery& query, QTextStream& out, QTextStream& errors) {
    QString problem;
    const std::optional<ArchiveLocation> location = ArchiveLocation::open(url, ArchiveSettings::standard(), &problem);
    if (!location) {
        errors << problem << '\n';
        return 1;
    }
    ArchiveTransport& transport = *location->transport;
    std::vector<StudyMatch> studies;
    ArchiveStatus status = transport.findStudies(query, {}, &studies);
    // The loop stops at the first failed series lookup, and status keeps that failure.
    for (std::size_t k = 0; status.ok() && k < studies.size(); ++k)
        status = transport.findSeries(studies[k].studyUID, {}, &studies[k].series);
    if (!status.ok()) {
        errors << status.failure << '\n';
        return 1;
    }
    // An empty result is still an answered query: the note goes to `errors` and the function
    // returns 0.
    if (studies.empty())
        errors << "No study at " << transport.serverName() << " matches the query\n";
    for (const StudyMatch& study : studies) {
        out << "study " << study.studyUID << " | patient \"" << study.patientName << "\" (ID " << study.patientID
            << ") | " << (study.studyDate.isEmpty() ? QStringLiteral("no date") : study.studyDate) << " | \""
            << study.description << "\" | " << study.modalities << " | "
            << countText(study.seriesCount, "series", "series") << ", " << countText(study.images, "image", "images")
            << '\n';
        for (const SeriesMatch& series : study.series) {
            out << "  series " << series.seriesUID << " | number "
                << (series.seriesNumber.isEmpty() ? QStringLiteral("none") : series.seriesNumber) << " | "
                << series.modality << " | \"" << series.description << "\" | "
                << countText(series.images, "image", "images") << " | "
                << transport.seriesAddress(study.studyUID, series.seriesUID) << '\n';
        }
    }
    return 0;
}
