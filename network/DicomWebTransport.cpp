#include "network/DicomWebTransport.h"

#include "loading/dicom/DecoderRegistry.h"
#include "network/DicomJson.h"
#include "network/WadoSeriesFiles.h"

#include <QStringList>

namespace {

// What a query answer may hold, as over DIMSE.
constexpr std::int64_t kQueryBytes = std::int64_t{64} << 20;

const QByteArray kJson = QByteArrayLiteral("application/dicom+json");

// The text fields of a match and the tags they come from.
template <typename Match>
struct TextField {
    const char* tag;
    QString Match::* field;
};
constexpr TextField<StudyMatch> kStudyFields[] = {
    {"0020000D", &StudyMatch::studyUID},    {"00100010", &StudyMatch::patientName},
    {"00100020", &StudyMatch::patientID},   {"00080020", &StudyMatch::studyDate},
    {"00081030", &StudyMatch::description}, {"00080050", &StudyMatch::accessionNumber},
    {"00080061", &StudyMatch::modalities},
};
constexpr TextField<SeriesMatch> kSeriesFields[] = {
    {"0020000E", &SeriesMatch::seriesUID},
    {"00200011", &SeriesMatch::seriesNumber},
    {"00080060", &SeriesMatch::modality},
    {"0008103E", &SeriesMatch::description},
};

template <typename Match, std::size_t N>
Match matchOf(const QJsonObject& dataset, const TextField<Match> (&fields)[N]) {
    Match match;
    for (const TextField<Match>& f : fields)
        match.*f.field = dicomjson::text(dataset, f.tag);
    return match;
}

// Each syntax the reader decodes as a media range of its own, explicit little endian last
// of them, then any syntax: a server keeps an image as stored when it may (Orthanc takes the
// last range, and transcodes to any other it is given, failing for JPEG 2000).
QByteArray acceptedSeries() {
    const QByteArray range = QByteArrayLiteral("multipart/related; type=\"application/dicom\"; transfer-syntax=");
    QByteArrayList ranges;
    for (const E_TransferSyntax xfer : decodedEncapsulatedSyntaxes())
        ranges << range + DcmXfer(xfer).getXferID();
    // The High-Throughput JPEG 2000 syntaxes are UIDs only, newer than the toolkit: a part comes
    // as a file's bytes and is read as any file is.
    for (const std::string_view uid : decodedHtj2kSyntaxes())
        ranges << range + QByteArray(uid.data(), static_cast<qsizetype>(uid.size()));
    ranges << range + DcmXfer(EXS_LittleEndianExplicit).getXferID();
    ranges << range + "*; q=0.5";
    return ranges.join(", ");
}

// The answer of a query, whole (bounded by the client).
class CollectedBody : public HttpBody {
public:
    QString begin(const QByteArray&) override { return {}; }
    QString take(QByteArrayView bytes) override {
        bytes_.append(bytes);
        return {};
    }
    QString end() override { return {}; }
    const QByteArray& bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

}  // namespace

DicomWebTransport::DicomWebTransport(DicomWebAddress address, DicomWebCredentials credentials, ArchiveSettings settings)
    : address_(address), client_(std::move(address), std::move(credentials), std::move(settings)) {}

QString DicomWebTransport::seriesAddress(const QString& studyUID, const QString& seriesUID) const {
    return address_.seriesURL(studyUID, seriesUID);
}

ArchiveStatus DicomWebTransport::query(const QString& path, const QUrlQuery& keys, const QString& what,
                                       bool missingIsEmpty, const ArchiveCancellation& cancellation,
                                       QJsonArray* datasets) const {
    CollectedBody body;
    const DicomWebClient::Outcome outcome = client_.get({path, keys, kJson, what, kQueryBytes}, body, cancellation);
    if (missingIsEmpty && outcome.httpStatus == 404)
        return {};
    if (!outcome.status.ok())
        return outcome.status;
    QString problem;
    const std::optional<QJsonArray> found = dicomjson::datasets(body.bytes(), &problem);
    if (!found)
        return ArchiveStatus::failed(QStringLiteral("%1 answered %2 with %3").arg(serverName(), what, problem));
    *datasets = *found;
    return {};
}

ArchiveStatus DicomWebTransport::verify(const ArchiveCancellation& cancellation) {
    QJsonArray datasets;
    return query(QStringLiteral("/studies"), QUrlQuery{{QStringLiteral("limit"), QStringLiteral("1")}},
                 QStringLiteral("a first query"), false, cancellation, &datasets);
}

ArchiveStatus DicomWebTransport::findStudies(const StudyQuery& query, const ArchiveCancellation& cancellation,
                                             std::vector<StudyMatch>* found) {
    QUrlQuery keys;
    // A name's '^' goes as '?', the wildcard of one character, which matches it: Qt encodes
    // '^' in a URL, as it must, and Orthanc 1.10's DICOMweb plugin compares query values
    // without decoding them, so an encoded '^' never matches. A name that differs from the
    // query only in that character is rare.
    const QString patientName = QString(query.patientName).replace(QLatin1Char('^'), QLatin1Char('?'));
    const struct {
        const char* key;
        const QString& value;
    } given[] = {{"PatientName", patientName},
                 {"PatientID", query.patientID},
                 {"StudyDate", query.studyDate},
                 {"ModalitiesInStudy", query.modality},
                 {"AccessionNumber", query.accessionNumber}};
    for (const auto& g : given)
        if (!g.value.isEmpty())
            keys.addQueryItem(QLatin1String(g.key), g.value);
    for (const char* field : {"StudyDescription", "ModalitiesInStudy", "NumberOfStudyRelatedSeries",
                              "NumberOfStudyRelatedInstances"})
        keys.addQueryItem(QStringLiteral("includefield"), QLatin1String(field));
    QJsonArray datasets;
    const ArchiveStatus status = this->query(QStringLiteral("/studies"), keys, QStringLiteral("the study query"),
                                             false, cancellation, &datasets);
    if (!status.ok())
        return status;
    for (const QJsonValue& value : datasets) {
        const QJsonObject dataset = value.toObject();
        StudyMatch study = matchOf(dataset, kStudyFields);
        study.seriesCount = dicomjson::count(dataset, "00201206");
        study.images = dicomjson::count(dataset, "00201208");
        found->push_back(std::move(study));
    }
    return {};
}

ArchiveStatus DicomWebTransport::findSeries(const QString& studyUID, const ArchiveCancellation& cancellation,
                                            std::vector<SeriesMatch>* found) {
    QUrlQuery keys;
    for (const char* field : {"SeriesDescription", "NumberOfSeriesRelatedInstances"})
        keys.addQueryItem(QStringLiteral("includefield"), QLatin1String(field));
    QJsonArray datasets;
    // A study the archive does not hold has no series.
    const ArchiveStatus status = query(QStringLiteral("/studies/%1/series").arg(studyUID), keys,
                                       QStringLiteral("the series query of study %1").arg(studyUID), true, cancellation,
                                       &datasets);
    if (!status.ok())
        return status;
    for (const QJsonValue& value : datasets) {
        const QJsonObject dataset = value.toObject();
        SeriesMatch series = matchOf(dataset, kSeriesFields);
        series.images = dicomjson::count(dataset, "00201209");
        found->push_back(std::move(series));
    }
    return {};
}

ArchiveStatus DicomWebTransport::retrieveSeries(const QString& studyUID, const QString& seriesUID,
                                                const QString& folder,
                                                const std::function<void(const QString&)>& arrived,
                                                const ArchiveCancellation& cancellation, Retrieved* retrieved) {
    const DicomWebClient::Request request{QStringLiteral("/studies/%1/series/%2").arg(studyUID, seriesUID),
                                          {},
                                          acceptedSeries(),
                                          QStringLiteral("the retrieve of series %1").arg(seriesUID),
                                          client_.settings().cacheBytes};
    const auto retrieve = [&](const QByteArray& accept) {
        DicomWebClient::Request r = request;
        r.accept = accept;
        WadoSeriesFiles files(serverName(), folder, client_.settings().cacheBytes, [&](const QString& file) {
            ++retrieved->images;
            arrived(file);
        });
        return client_.get(r, files, cancellation);
    };
    DicomWebClient::Outcome outcome = retrieve(request.accept);
    // A server that will not choose among several syntaxes is asked for the stored one.
    const bool refusedTheList = outcome.httpStatus == 400 || outcome.httpStatus == 406 || outcome.httpStatus == 415 ||
                                outcome.httpStatus == 500 || outcome.httpStatus == 501;
    if (refusedTheList && retrieved->images == 0 && !cancellation.isCancelled())
        outcome = retrieve(QByteArrayLiteral("multipart/related; type=\"application/dicom\"; transfer-syntax=*"));
    return outcome.status;
}
