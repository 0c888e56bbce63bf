#include "loading/series/SeriesArrangement.h"

#include "kit/core/Log.h"
#include "loading/ShortList.h"
#include "loading/VoxelSpacing.h"

#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

QString fileName(const QString& path) { return QFileInfo(path).fileName(); }

QString files(qsizetype n) { return n == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(n); }

bool isColour(const QXDicomFile& r) { return r.photinterpret() == QLatin1String("RGB"); }

// Why a file gave nothing to stack.
QString skipReason(const SeriesDictionary::Record& record) {
    if (!record)
        return QStringLiteral("not a readable DICOM image");
    if (!record->pixelProblem().isEmpty())
        return record->pixelProblem();
    const QString& syntax = record->xferName().isEmpty() ? record->xfer() : record->xferName();
    return QStringLiteral("its %1 pixels in %2 could not be decoded").arg(record->photinterpret(), syntax);
}

struct Usable {
    const SeriesDictionary::FileRead* read;
    qint64 instance;
};

constexpr qsizetype kGapsShown = 5;

// The instance numbers missing between the first and the last stacked one, as ranges:
// "Instances 2 to 5 and 9 are missing: ...". Empty when there is no gap.
QString missingInstances(const std::vector<Usable>& stacked) {
    QStringList ranges;
    qint64 missing = 0;
    for (std::size_t k = 1; k < stacked.size(); ++k) {
        const qint64 from = stacked[k - 1].instance + 1, to = stacked[k].instance - 1;
        if (from > to)
            continue;
        missing += to - from + 1;
        ranges << (from == to ? QString::number(from) : QStringLiteral("%1 to %2").arg(from).arg(to));
    }
    if (ranges.isEmpty())
        return {};
    QString listed;
    if (ranges.size() > kGapsShown)
        listed = QStringLiteral("%1 and %2 more gaps (%3 instances in all)")
                     .arg(ranges.mid(0, kGapsShown).join(QStringLiteral(", ")))
                     .arg(ranges.size() - kGapsShown)
                     .arg(missing);
    else if (ranges.size() == 1)
        listed = ranges.front();
    else
        listed = ranges.mid(0, ranges.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + ranges.back();
    return QStringLiteral("%1 %2 %3 missing: distances between slices may be wrong.")
        .arg(missing == 1 ? QStringLiteral("Instance") : QStringLiteral("Instances"), listed,
             missing == 1 ? QStringLiteral("is") : QStringLiteral("are"));
}

}  // namespace

double sliceDistance(const QXDicomFile& first, const QXDicomFile& second) {
    const auto& a = first.imagePositionPatient();
    const auto& b = second.imagePositionPatient();
    const auto& o = first.imageOrientationPatient();
    if (!a || !b || !o)
        return 0;
    const auto& d = *o;
    const double normal[3] = {d[1] * d[5] - d[2] * d[4], d[2] * d[3] - d[0] * d[5], d[0] * d[4] - d[1] * d[3]};
    const double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    if (!(length > 0) || !std::isfinite(length))
        return 0;
    double along = 0;
    for (int i = 0; i < 3; ++i)
        along += ((*b)[i] - (*a)[i]) * normal[i];
    const double distance = std::abs(along) / length;
    return std::isfinite(distance) ? distance : 0;
}

SeriesArrangement arrangeSeries(const std::vector<SeriesDictionary::FileRead>& reads) {
    SeriesArrangement result;
    QStringList notices;

    QStringList skipped;
    std::map<QString, std::vector<Usable>> bySeries;
    for (const auto& read : reads) {
        if (!read.record || !read.record->data()) {
            skipped << QStringLiteral("%1 (%2)").arg(fileName(read.path), skipReason(read.record));
            continue;
        }
        bySeries[read.record->seriesInstanceUID()].push_back({&read, read.record->instanceNumberValue()});
    }
    if (!skipped.isEmpty())
        notices << QStringLiteral("%1 skipped: %2.").arg(files(skipped.size()), shortList(skipped));
    if (bySeries.empty()) {
        result.refusal = reads.empty() ? QStringLiteral("No file to open.")
                                       : QStringLiteral("None of the %1 gave an image to show: %2.")
                                             .arg(files(static_cast<qsizetype>(reads.size())), shortList(skipped));
        return result;
    }

    // Stacking two series by instance number would interleave them into one wrong volume.
    auto chosen = std::max_element(bySeries.begin(), bySeries.end(),
                                   [](const auto& a, const auto& b) { return a.second.size() < b.second.size(); });
    std::vector<Usable> series = std::move(chosen->second);
    if (bySeries.size() > 1) {
        qsizetype others = 0;
        for (const auto& [uid, members] : bySeries)
            if (&members != &chosen->second)
                others += static_cast<qsizetype>(members.size());
        const QString& description = series.front().read->record->seriesDescription();
        notices << QStringLiteral("The files hold %1 series; opened \"%2\" (%3) with %4, and left out %5 of other series.")
                       .arg(bySeries.size())
                       .arg(description.isEmpty() ? QStringLiteral("no description") : description,
                            chosen->first.isEmpty() ? QStringLiteral("no series UID") : chosen->first,
                            files(static_cast<qsizetype>(series.size())), files(others));
    }

    // One file per instance number, the first in the list; then ascending numeric order.
    std::stable_sort(series.begin(), series.end(), [](const Usable& a, const Usable& b) {
        return a.instance != b.instance ? a.instance < b.instance : a.read->index < b.read->index;
    });
    QStringList duplicates;
    if (reads.size() > 1) {
        auto last = std::unique(series.begin(), series.end(), [&](const Usable& a, const Usable& b) {
            if (a.instance != b.instance)
                return false;
            duplicates << fileName(b.read->path);
            return true;
        });
        series.erase(last, series.end());
    }
    if (!duplicates.isEmpty())
        notices << QStringLiteral("%1 left out because another file has the same instance number: %2.")
                       .arg(files(duplicates.size()), shortList(duplicates));

    const QXDicomFile& first = *series.front().read->record;
    for (const Usable& u : series) {
        const QXDicomFile& r = *u.read->record;
        if (r.width() != first.width() || r.height() != first.height()) {
            result.refusal = QStringLiteral("The slices differ in size: %1 is %2 x %3, but %4 is %5 x %6.")
                                 .arg(fileName(u.read->path)).arg(r.width()).arg(r.height())
                                 .arg(fileName(series.front().read->path)).arg(first.width()).arg(first.height());
            return result;
        }
        if (isColour(r) != isColour(first)) {
            result.refusal = QStringLiteral("The series mixes colour and grey images: %1 is %2, but %3 is %4.")
                                 .arg(fileName(u.read->path), r.photinterpret(),
                                      fileName(series.front().read->path), first.photinterpret());
            return result;
        }
    }

    for (qsizetype k = 0; reads.size() > 1 && k < static_cast<qsizetype>(series.size()); ++k)
        if (series[static_cast<std::size_t>(k)].instance != k + 1) {
            qCDebug(qxLoading, "instance numbers are not 1 ... %d; slices stacked in ascending order from %lld",
                    static_cast<int>(series.size()), static_cast<long long>(series.front().instance));
            break;
        }

    if (const QString gaps = missingInstances(series); !gaps.isEmpty())
        notices << gaps;

    for (const Usable& u : series)
        result.slices.push_back(u.read->record);
    result.cellSpaceZ = first.cellSpaceZ();
    // CT series often lack SpacingBetweenSlices; the positions of the slices tell it then.
    if (!first.hasSpacingBetweenSlices() && result.slices.size() >= 2)
        if (const auto d = usableSpacing(sliceDistance(first, *result.slices[1])))
            result.cellSpaceZ = *d;
    result.notice = notices.join(QLatin1Char('\n'));
    return result;
}
