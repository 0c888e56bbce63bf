#include "loading/series/SeriesArrangement.h"

#include "kit/core/Log.h"
#include "loading/ShortList.h"
#include "loading/VoxelSpacing.h"
#include "loading/series/SliceSteps.h"

#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

QString files(qsizetype n) { return n == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(n); }

bool isColour(const QXDicomFile& r) { return r.photinterpret() == QLatin1String("RGB"); }

// Why a file gave nothing to stack.
QString skipReason(const SeriesDictionary::FileRead& read) {
    const SeriesDictionary::Record& record = read.record;
    if (!record)
        return read.unopened.isEmpty() ? QStringLiteral("not a readable DICOM image") : read.unopened.toLower();
    if (!record->pixelProblem().isEmpty())
        return record->pixelProblem();
    const QString& syntax = record->xferName().isEmpty() ? record->xfer() : record->xferName();
    return QStringLiteral("its %1 pixels in %2 could not be decoded").arg(record->photinterpret(), syntax);
}

struct Usable {
    const SeriesDictionary::FileRead* read;
    qint64 instance;
};

// Of two slices, the one with the lower instance number, then the one earlier in the list; the
// frames of a file, which share its instance number, in their order.
bool listedBefore(const Usable& a, const Usable& b) {
    if (a.instance != b.instance)
        return a.instance < b.instance;
    return a.read->index != b.read->index ? a.read->index < b.read->index : a.read->frame < b.read->frame;
}

// Files that can make one volume together: one series, one size, orientation and pixel
// spacing (a localiser or a reconstruction in another plane lands in a stack of its own).
struct Stack {
    QString key;
    QString series;
    std::vector<Usable> members;
};

QString rounded(double value) { return QString::number(value, 'f', 3); }

QString stackKey(const QXDicomFile& r) {
    QStringList key{r.seriesInstanceUID(), QString::number(r.width()), QString::number(r.height()),
                    rounded(r.cellSpaceX()), rounded(r.cellSpaceY())};
    if (const auto& o = r.imageOrientationPatient())
        for (const double d : *o)
            key << rounded(d + 0.0);  // -0.000 and 0.000 alike
    return key.join(QLatin1Char('|'));
}

QString describe(const Stack& s) {
    const QXDicomFile& r = *s.members.front().read->record;
    const QString& description = r.seriesDescription();
    return QStringLiteral("\"%1\" (%2, %3 x %4)")
        .arg(description.isEmpty() ? QStringLiteral("no description") : description,
             s.series.isEmpty() ? QStringLiteral("no series UID") : s.series)
        .arg(r.width())
        .arg(r.height());
}

// What the user is told about the stacks left out: other series, and slices of the chosen
// series that differ in size, orientation or pixel spacing.
QString otherStacks(const std::vector<Stack>& stacks, const Stack& chosen) {
    QStringList seriesUIDs;
    qsizetype otherSeries = 0, sameSeries = 0;
    for (const Stack& s : stacks) {
        if (!seriesUIDs.contains(s.series))
            seriesUIDs << s.series;
        if (&s == &chosen)
            continue;
        (s.series == chosen.series ? sameSeries : otherSeries) += static_cast<qsizetype>(s.members.size());
    }
    QStringList told;
    if (seriesUIDs.size() > 1)
        told << QStringLiteral("The files hold %1 series; opened %2 with %3, and left out %4 of other series.")
                    .arg(seriesUIDs.size())
                    .arg(describe(chosen), files(static_cast<qsizetype>(chosen.members.size())), files(otherSeries));
    if (sameSeries > 0)
        told << QStringLiteral("%1 of the series left out: they differ from the %2 opened in size, orientation or "
                               "pixel spacing.")
                    .arg(files(sameSeries), files(static_cast<qsizetype>(chosen.members.size())));
    return told.join(QLatin1Char('\n'));
}

// Positions closer than this along the normal are the same position.
constexpr double kSamePosition = 1e-3;

struct PositionOrder {
    std::vector<Usable> slices;  // ascending along the normal
    QStringList samePosition;    // files left out: an earlier slice lies where they lie
    SliceSteps steps;
};

// The slices ascending along the normal of their orientation, ties by instance number and
// then by their place in the list; none when a slice has no position, the orientation gives
// no normal, or all slices lie at one position (the instance numbers order them then).
std::optional<PositionOrder> orderByPosition(const std::vector<Usable>& series) {
    const auto& orientation = series.front().read->record->imageOrientationPatient();
    const std::optional<Vector3> normal = orientation ? sliceNormal(*orientation) : std::nullopt;
    if (!normal)
        return std::nullopt;
    struct Placed {
        Usable usable;
        double along;
        Vector3 position;
    };
    std::vector<Placed> placed;
    for (const Usable& u : series) {
        const auto& p = u.read->record->imagePositionPatient();
        if (!p)
            return std::nullopt;
        const double along = (*p)[0] * (*normal)[0] + (*p)[1] * (*normal)[1] + (*p)[2] * (*normal)[2];
        if (!std::isfinite(along))
            return std::nullopt;
        placed.push_back({u, along, *p});
    }
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        if (a.along != b.along)
            return a.along < b.along;
        return listedBefore(a.usable, b.usable);
    });
    if (placed.back().along - placed.front().along < kSamePosition)
        return std::nullopt;
    PositionOrder order;
    std::vector<double> along;
    std::vector<Vector3> positions;
    for (const Placed& p : placed) {
        if (!along.empty() && p.along - along.back() < kSamePosition) {
            order.samePosition << p.usable.read->name();
            continue;
        }
        order.slices.push_back(p.usable);
        along.push_back(p.along);
        positions.push_back(p.position);
    }
    order.steps = surveySliceSteps(along, positions, *normal);
    return order;
}

// The slice in the middle of a stack as it would be stacked: by position when the slices
// have them, else by instance number.
SeriesDictionary::Record middleSlice(const Stack& s) {
    std::vector<Usable> order;
    if (std::optional<PositionOrder> byPosition = orderByPosition(s.members)) {
        order = std::move(byPosition->slices);
    } else {
        order = s.members;
        std::stable_sort(order.begin(), order.end(), listedBefore);
    }
    return order[order.size() / 2].read->record;
}

SeriesSummary summary(const Stack& s, bool opened) {
    const QXDicomFile& r = *s.members.front().read->record;
    return {s.series,
            r.seriesNumber().trimmed(),
            r.seriesDescription(),
            r.modality(),
            r.patientName(),
            static_cast<qsizetype>(s.members.size()),
            r.width(),
            r.height(),
            r.cellSpaceX(),
            r.cellSpaceY(),
            opened,
            s.key,
            middleSlice(s)};
}

// The stacks the readable files fall into, in the order their first files were read; the
// files that gave nothing to stack, with why, in `skipped`.
std::vector<Stack> groupStacks(const std::vector<SeriesDictionary::FileRead>& reads, QStringList& skipped) {
    std::vector<Stack> stacks;
    for (const auto& read : reads) {
        if (!read.record || !read.record->data()) {
            skipped << QStringLiteral("%1 (%2)").arg(read.name(), skipReason(read));
            continue;
        }
        const QString key = stackKey(*read.record);
        auto stack = std::find_if(stacks.begin(), stacks.end(), [&key](const Stack& s) { return s.key == key; });
        if (stack == stacks.end())
            stack = stacks.insert(stacks.end(), Stack{key, read.record->seriesInstanceUID(), {}});
        stack->members.push_back({&read, read.record->instanceNumberValue()});
    }
    return stacks;
}

// Stacking two series, or slices of another size, orientation or pixel spacing, into one
// volume would give a wrong one: the stack asked for, or the largest of the series asked for
// (of all, when none is), is opened. Null when no stack is the one asked for.
const Stack* chooseStack(const std::vector<Stack>& stacks, const QString& wanted) {
    if (const auto named = std::find_if(stacks.begin(), stacks.end(), [&](const Stack& s) { return s.key == wanted; });
        named != stacks.end())
        return &*named;
    const auto isWanted = [&wanted](const Stack& s) {
        const QXDicomFile& r = *s.members.front().read->record;
        return wanted.isEmpty() || s.series == wanted || r.seriesNumber().trimmed() == wanted;
    };
    const Stack* chosen = nullptr;
    for (const Stack& s : stacks)
        if (isWanted(s) && (!chosen || s.members.size() > chosen->members.size()))
            chosen = &s;
    return chosen;
}

// The spacing a series gets without positions to measure: SpacingBetweenSlices, else
// SliceThickness, else 1 mm.
float attributeSpacing(const QXDicomFile& first) {
    if (first.hasSpacingBetweenSlices())
        return first.cellSpaceZ();
    return first.sliceThickness().value_or(1.0f);
}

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

// Stacks by instance number, as a series without positions must be: one file per number
// (the first in the list), ascending; the gaps named. Returns what the user is told.
QStringList stackByInstance(std::vector<Usable>& series) {
    QStringList notices;
    std::stable_sort(series.begin(), series.end(), listedBefore);
    QStringList duplicates;
    auto last = std::unique(series.begin(), series.end(), [&](const Usable& a, const Usable& b) {
        // The frames of one file are distinct slices; files with one number are not.
        if (a.instance != b.instance || (a.read->index == b.read->index && a.read->frame != b.read->frame))
            return false;
        duplicates << b.read->name();
        return true;
    });
    series.erase(last, series.end());
    if (!duplicates.isEmpty())
        notices << QStringLiteral("%1 left out because another file has the same instance number: %2.")
                       .arg(files(duplicates.size()), shortList(duplicates));
    if (const QString gaps = missingInstances(series); !gaps.isEmpty())
        notices << gaps;
    return notices;
}

// What reading guessed about the files stacked, once for each file: "cine.dcm: its 12 frames
// are stacked 1 mm apart, ...".
QStringList readingNotices(const std::vector<SeriesDictionary::FileRead>& reads,
                           const std::vector<SeriesDictionary::Record>& stacked) {
    QStringList told;
    for (const auto& read : reads)
        if (read.frame <= 1 && read.record && !read.record->readingNotice().isEmpty() &&
            std::find(stacked.begin(), stacked.end(), read.record) != stacked.end())
            told << QStringLiteral("%1: %2").arg(QFileInfo(read.path).fileName(), read.record->readingNotice());
    return told;
}

}  // namespace

SeriesArrangement arrangeSeries(const std::vector<SeriesDictionary::FileRead>& reads, const QString& wanted) {
    SeriesArrangement result;
    QStringList notices;

    QStringList skipped;
    const std::vector<Stack> stacks = groupStacks(reads, skipped);
    if (!skipped.isEmpty())
        notices << QStringLiteral("%1 skipped: %2.").arg(files(skipped.size()), shortList(skipped));
    if (stacks.empty()) {
        result.refusal = reads.empty() ? QStringLiteral("No file to open.")
                                       : QStringLiteral("None of the %1 gave an image to show: %2.")
                                             .arg(files(static_cast<qsizetype>(reads.size())), shortList(skipped));
        return result;
    }

    const Stack* chosen = chooseStack(stacks, wanted);
    for (const Stack& s : stacks)
        result.found.push_back(summary(s, &s == chosen));
    if (!chosen) {
        QStringList held;
        for (const SeriesSummary& f : result.found)
            if (!held.contains(f.uid))
                held << QStringLiteral("%1 (number %2)").arg(f.uid, f.number.isEmpty() ? QStringLiteral("none") : f.number);
        result.refusal = QStringLiteral("No series %1 in these files; they hold %2.").arg(wanted, held.join(QStringLiteral(", ")));
        return result;
    }
    std::vector<Usable> series = chosen->members;
    // Whoever chose a stack by its own name saw the others listed.
    if (const QString others = otherStacks(stacks, *chosen); !others.isEmpty() && chosen->key != wanted)
        notices << others;

    const QXDicomFile& first = *series.front().read->record;
    for (const Usable& u : series)
        if (isColour(*u.read->record) != isColour(first)) {
            result.refusal = QStringLiteral("The series mixes colour and grey images: %1 is %2, but %3 is %4.")
                                 .arg(u.read->name(), u.read->record->photinterpret(),
                                      series.front().read->name(), first.photinterpret());
            return result;
        }

    if (reads.size() == 1) {
        result.slices.push_back(series.front().read->record);
    } else if (std::optional<PositionOrder> byPosition = orderByPosition(series)) {
        if (!byPosition->samePosition.isEmpty())
            result.warnings << QStringLiteral("%1 left out because another file lies at the same position: %2.")
                                   .arg(files(byPosition->samePosition.size()), shortList(byPosition->samePosition));
        result.warnings << byPosition->steps.warnings;
        for (const Usable& u : byPosition->slices)
            result.slices.push_back(u.read->record);
        if (const auto spacing = usableSpacing(byPosition->steps.median))
            result.cellSpaceZ = *spacing;
        else
            result.cellSpaceZ = attributeSpacing(first);
    } else {
        result.warnings << stackByInstance(series);
        for (const Usable& u : series)
            result.slices.push_back(u.read->record);
        result.cellSpaceZ = attributeSpacing(first);
    }
    result.warnings << readingNotices(reads, result.slices);
    result.notice = notices.join(QLatin1Char('\n'));
    return result;
}

std::vector<SeriesSummary> seriesStacks(const std::vector<SeriesDictionary::FileRead>& reads) {
    QStringList skipped;
    const std::vector<Stack> stacks = groupStacks(reads, skipped);
    const Stack* largest = chooseStack(stacks, {});
    std::vector<SeriesSummary> found;
    for (const Stack& s : stacks)
        found.push_back(summary(s, &s == largest));
    return found;
}
