#include "loading/nrrd/NRRDHeader.h"

#include "loading/DecimalText.h"
#include "loading/nrrd/NRRDEncoding.h"
#include "loading/VoxelSpacing.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

namespace {

using Words = std::vector<QByteArrayView>;

std::string_view view(QByteArrayView bytes) {
    return {bytes.data(), static_cast<std::size_t>(bytes.size())};
}

// Splits at every separator: two in a row give an empty part.
Words split(QByteArrayView text, char separator) {
    Words parts;
    const std::string_view all = view(text);
    std::size_t start = 0;
    while (true) {
        const std::size_t stop = all.find(separator, start);
        parts.push_back(text.sliced(start, (stop == std::string_view::npos ? all.size() : stop) - start));
        if (stop == std::string_view::npos)
            return parts;
        start = stop + 1;
    }
}

// For messages: the text in quotes, cut short when long (a binary file may have no line
// breaks for a long way).
QString quoted(QByteArrayView text) {
    constexpr qsizetype kLongest = 60;
    return text.size() > kLongest ? QStringLiteral("\"%1...\"").arg(QString::fromUtf8(text.first(kLongest)))
                                  : QStringLiteral("\"%1\"").arg(QString::fromUtf8(text));
}

struct HeaderText {
    std::vector<QByteArrayView> lines;
    std::optional<qint64> blankLineEnd;  // the offset just past the blank line, if there is one
};

// The lines up to the first empty one; every \n, \r\n and \r ends a line.
HeaderText headerText(QByteArrayView bytes) {
    HeaderText text;
    const std::string_view all = view(bytes);
    std::size_t start = 0;
    while (start < all.size()) {
        const std::size_t stop = std::min(all.find_first_of("\r\n", start), all.size());
        std::size_t next = stop;
        if (next < all.size())
            next += all.compare(next, 2, "\r\n") == 0 ? 2 : 1;
        if (stop == start) {
            text.blankLineEnd = static_cast<qint64>(next);
            break;
        }
        text.lines.push_back(bytes.sliced(start, stop - start));
        start = next;
    }
    return text;
}

// What the lines say, before the checks of the whole header.
struct Fields {
    NRRDHeader header;
    std::optional<QByteArrayView> typeValue;  // all of the line after "type:", trimmed
    std::optional<std::array<std::int64_t, 3>> sizes;
    bool hasEncoding = false;
    bool hasDataFile = false;
    QByteArrayView endian = "little";
    QByteArrayView space;
    // The fields read so far, by their place in the table: a field given twice is refused
    // rather than the later one silently winning.
    std::vector<std::size_t> seen;
};

// One space direction "(x,y,z)": the axis's vector, whose length is its spacing in millimetres.
std::optional<Vector3> directionVector(QByteArrayView word, QString* problem) {
    if (word == "none") {
        *problem = QStringLiteral("the space directions include \"none\"; each of the three axes needs one");
        return std::nullopt;
    }
    if (word.size() < 2 || !word.startsWith('(') || !word.endsWith(')')) {
        *problem = QStringLiteral("the space direction %1 is not a vector in parentheses").arg(quoted(word));
        return std::nullopt;
    }
    const Words parts = split(word.sliced(1, word.size() - 2), ',');
    if (parts.size() < 3) {
        *problem = QStringLiteral("the space direction %1 has fewer than three parts").arg(quoted(word));
        return std::nullopt;
    }
    Vector3 vector{};
    for (std::size_t i = 0; i < vector.size(); ++i)
        vector[i] = leadingFloat(view(parts[i]));
    if (!usableSpacing(std::sqrt(vector[0] * vector[0] + vector[1] * vector[1] + vector[2] * vector[2]))) {
        *problem = QStringLiteral("the space direction %1 has no usable length").arg(quoted(word));
        return std::nullopt;
    }
    return vector;
}

// The spaces whose axes differ from DICOM's (left, posterior, superior) only in sign.
const struct {
    QByteArrayView name;
    Vector3 toLPS;
} kSpaces[] = {
    {"right-anterior-superior", {-1, -1, 1}}, {"RAS", {-1, -1, 1}},
    {"left-anterior-superior", {1, -1, 1}},   {"LAS", {1, -1, 1}},
    {"left-posterior-superior", {1, 1, 1}},   {"LPS", {1, 1, 1}},
};

void setSpacings(NRRDfmt& fmt, const std::array<float, 3>& spacings) {
    fmt.cellspaceX = spacings[0];
    fmt.cellspaceY = spacings[1];
    fmt.cellspaceZ = spacings[2];
}

// Each known field: its key (one or two words), how many words of values it needs, and what
// it sets. A field returns false with *problem set when its values are unusable.
struct Field {
    QByteArrayView key;
    QByteArrayView keySecondWord;  // empty for a one-word key
    std::size_t values;
    bool (*read)(const Words& values, QByteArrayView rest, Fields& fields, QString* problem);
};

const Field kFields[] = {
    {"type:", {}, 1,
     [](const Words& values, QByteArrayView rest, Fields& fields, QString*) {
         fields.header.fmt.type = QString::fromUtf8(values[0]);
         fields.typeValue = rest.trimmed();
         return true;
     }},
    {"dimension:", {}, 1,
     [](const Words& values, QByteArrayView, Fields& fields, QString*) {
         fields.header.fmt.dimension = static_cast<std::uint32_t>(std::clamp<std::int64_t>(
             leadingInteger(view(values[0])), 0, std::numeric_limits<std::uint32_t>::max()));
         return true;
     }},
    {"sizes:", {}, 3,
     [](const Words& values, QByteArrayView, Fields& fields, QString*) {
         fields.sizes = {leadingInteger(view(values[0])), leadingInteger(view(values[1])),
                         leadingInteger(view(values[2]))};
         return true;
     }},
    {"encoding:", {}, 1,
     [](const Words& values, QByteArrayView, Fields& fields, QString*) {
         fields.header.fmt.encoding = QString::fromUtf8(values[0]);
         fields.hasEncoding = true;
         return true;
     }},
    // A file name may hold spaces: it runs to the end of the line. The forms that split the
    // data over several files ("LIST", or a numbered name pattern with its first, last and
    // step) are refused by name rather than looked for as one file of that name.
    {"data", "file:", 1,
     [](const Words& values, QByteArrayView rest, Fields& fields, QString* problem) {
         const auto number = [](QByteArrayView word) {
             bool ok = false;
             static_cast<void>(word.toLongLong(&ok));
             return ok;
         };
         const bool list = values[0] == "LIST" && (values.size() == 1 || (values.size() == 2 && number(values[1])));
         const bool pattern = values.size() >= 4 && values.size() <= 5 && values[0].contains('%') &&
                              number(values[1]) && number(values[2]) && number(values[3]);
         if (list || pattern) {
             *problem = QStringLiteral("its data are split over several files (the %1 form of \"data file:\"), which "
                                       "is not supported; join them into one data file")
                            .arg(list ? QStringLiteral("LIST") : QStringLiteral("numbered"));
             return false;
         }
         fields.header.fmt.dataFile = QString::fromUtf8(rest);
         fields.hasDataFile = true;
         return true;
     }},
    // The lengths, not the diagonal: a diagonal entry is 0 for permuted axes and negative
    // for mirrored ones, and neither is a spacing.
    {"space", "directions:", 3,
     [](const Words& values, QByteArrayView, Fields& fields, QString* problem) {
         std::array<Vector3, 3> axes{};
         std::array<float, 3> spacings{};
         for (std::size_t axis = 0; axis < spacings.size(); ++axis) {
             const auto vector = directionVector(values[axis], problem);
             if (!vector)
                 return false;
             axes[axis] = *vector;
             spacings[axis] = *usableSpacing(std::sqrt(vector->at(0) * vector->at(0) + vector->at(1) * vector->at(1) +
                                                       vector->at(2) * vector->at(2)));
         }
         setSpacings(fields.header.fmt, spacings);
         fields.header.fmt.spaceDirections = axes;
         return true;
     }},
    // Where the centre of the first voxel lies; a vector that cannot be read is left out.
    {"space", "origin:", 1,
     [](const Words&, QByteArrayView rest, Fields& fields, QString*) {
         QByteArray word = rest.trimmed().toByteArray();
         word.replace(' ', QByteArray());
         if (word.size() < 2 || !word.startsWith('(') || !word.endsWith(')'))
             return true;
         const Words parts = split(QByteArrayView(word).sliced(1, word.size() - 2), ',');
         if (parts.size() < 3)
             return true;
         fields.header.fmt.spaceOrigin =
             Vector3{leadingFloat(view(parts[0])), leadingFloat(view(parts[1])), leadingFloat(view(parts[2]))};
         return true;
     }},
    {"space:", {}, 1,
     [](const Words&, QByteArrayView rest, Fields& fields, QString*) {
         fields.space = rest.trimmed();
         return true;
     }},
    // Headers without a space give their spacings this way.
    {"spacings:", {}, 3,
     [](const Words& values, QByteArrayView, Fields& fields, QString* problem) {
         std::array<float, 3> spacings{};
         for (std::size_t axis = 0; axis < spacings.size(); ++axis) {
             const auto spacing = usableSpacing(std::fabs(leadingFloat(view(values[axis]))));
             if (!spacing) {
                 *problem = QStringLiteral("the spacing %1 is not a usable distance").arg(quoted(values[axis]));
                 return false;
             }
             spacings[axis] = *spacing;
         }
         setSpacings(fields.header.fmt, spacings);
         return true;
     }},
    {"endian:", {}, 1,
     [](const Words& values, QByteArrayView, Fields& fields, QString*) {
         fields.endian = values[0];
         return true;
     }},
};

const QByteArrayView kSigned16BitTypes[] = {"short", "short int", "signed short", "signed short int",
                                            "int16", "int16_t"};

const struct {
    QByteArrayView name;
    bool bigEndian;
} kByteOrders[] = {{"little", false}, {"big", true}};

// Reads one line into the fields; false with *problem set when a known field is unusable.
bool readLine(QByteArrayView line, Fields& fields, QString* problem) {
    const Words words = split(line, ' ');
    for (const Field& field : kFields) {
        const std::size_t keyWords = field.keySecondWord.isEmpty() ? 1 : 2;
        if (words[0] != field.key || (keyWords == 2 && (words.size() < 2 || words[1] != field.keySecondWord)))
            continue;
        if (words.size() < keyWords + field.values) {
            const QByteArrayView key = line.first(words[keyWords - 1].end() - line.begin());
            *problem = QStringLiteral("the line %1 needs %2 after %3")
                           .arg(quoted(line),
                                field.values == 1 ? QStringLiteral("a value")
                                                  : QStringLiteral("%1 values").arg(QString::number(field.values)),
                                quoted(key));
            return false;
        }
        const std::size_t index = static_cast<std::size_t>(&field - std::begin(kFields));
        if (std::find(fields.seen.begin(), fields.seen.end(), index) != fields.seen.end()) {
            const QByteArrayView key = line.first(words[keyWords - 1].end() - line.begin());
            *problem = QStringLiteral("the field %1 is given twice").arg(quoted(key));
            return false;
        }
        fields.seen.push_back(index);
        const QByteArrayView rest = line.sliced(words[keyWords].begin() - line.begin());
        return field.read(Words(words.begin() + keyWords, words.end()), rest, fields, problem);
    }
    return true;
}

// Checks the whole header once every line is read and completes its sizes and byte order;
// the problem, or an empty text when it passes.
QString completeHeader(Fields& fields) {
    NRRDfmt& fmt = fields.header.fmt;
    if (!fields.sizes)
        return QStringLiteral("the header gives no sizes");
    const auto& sizes = *fields.sizes;
    for (const std::int64_t size : sizes)
        if (size < 1 || size > std::numeric_limits<std::uint32_t>::max())
            return QStringLiteral("the sizes give %1 x %2 x %3 voxels; each size must be from 1 to %4")
                .arg(sizes[0]).arg(sizes[1]).arg(sizes[2]).arg(std::numeric_limits<std::uint32_t>::max());
    fmt.width = static_cast<std::uint32_t>(sizes[0]);
    fmt.height = static_cast<std::uint32_t>(sizes[1]);
    fmt.depth = static_cast<std::uint32_t>(sizes[2]);
    if (!nrrdVoxelBytes(fmt))
        return QStringLiteral("the sizes give %1 x %2 x %3 voxels, more than memory can hold")
            .arg(fmt.width).arg(fmt.height).arg(fmt.depth);

    if (!fields.typeValue)
        return QStringLiteral("the header gives no voxel type");
    if (std::find(std::begin(kSigned16BitTypes), std::end(kSigned16BitTypes), *fields.typeValue) ==
        std::end(kSigned16BitTypes))
        return QStringLiteral("the voxel type %1 is not supported; only signed 16-bit voxels are")
            .arg(quoted(*fields.typeValue));

    if (!fields.hasEncoding)
        return QStringLiteral("the header gives no encoding");
    QString problem;
    if (!nrrdEncoding(fmt.encoding, &problem))
        return problem;

    const auto order = std::find_if(std::begin(kByteOrders), std::end(kByteOrders),
                                    [&](const auto& entry) { return entry.name == fields.endian; });
    if (order == std::end(kByteOrders))
        return QStringLiteral("the byte order %1 is not known; it must be \"little\" or \"big\"")
            .arg(quoted(fields.endian));
    fields.header.bigEndian = order->bigEndian;

    // Directions and origin in DICOM's patient axes, as a series gives them.
    for (const auto& known : kSpaces)
        if (known.name == fields.space) {
            for (int i = 0; i < 3; ++i) {
                if (fmt.spaceOrigin)
                    (*fmt.spaceOrigin)[i] *= known.toLPS[i];
                if (fmt.spaceDirections)
                    for (Vector3& axis : *fmt.spaceDirections)
                        axis[i] *= known.toLPS[i];
            }
        }

    if (fields.hasDataFile && fmt.dataFile.isEmpty())
        return QStringLiteral("the line \"data file:\" names no file");
    if (!fields.hasDataFile && !fields.header.attachedDataOffset)
        return QStringLiteral("the header names no data file, and no data follow it");
    return {};
}

}  // namespace

std::optional<NRRDHeader> parseNRRDHeader(QByteArrayView bytes, const QString& fileName, QString* error) {
    const auto refuse = [&](const QString& problem) -> std::optional<NRRDHeader> {
        if (error)
            *error = fileName + QStringLiteral(": ") + problem;
        return std::nullopt;
    };
    // A file picked by mistake gets this rather than a complaint about missing fields (and
    // is not split into lines first).
    if (!bytes.startsWith("NRRD"))
        return refuse(QStringLiteral("not an NRRD header; its first line does not begin with \"NRRD\""));
    const HeaderText text = headerText(bytes);

    Fields fields;
    // No spacing would collapse the slice view; a header that gives none means 1 mm.
    setSpacings(fields.header.fmt, {1.0f, 1.0f, 1.0f});
    QString problem;
    for (std::size_t k = 0; k < text.lines.size(); ++k) {
        const QByteArrayView line = text.lines[k];
        // Text ends at a NUL for the system's file calls: a name would open another file.
        if (line.contains('\0'))
            return refuse(QStringLiteral("line %1 of the header holds a NUL byte").arg(k + 1));
        if (!readLine(line, fields, &problem))
            return refuse(problem);
    }
    if (!fields.hasDataFile)
        fields.header.attachedDataOffset = text.blankLineEnd;
    problem = completeHeader(fields);
    if (!problem.isEmpty())
        return refuse(problem);
    return std::move(fields.header);
}

std::optional<NRRDHeader> readNRRDHeader(const QString& path, QString* error) {
    const QString name = QFileInfo(path).fileName();
    QString failure;
    const VoxelBuffer bytes = mapFileBytes(path, &failure);
    if (!bytes) {
        if (error)
            *error = QStringLiteral("%1 cannot be read: %2").arg(name, failure);
        return std::nullopt;
    }
    return parseNRRDHeader(*bytes, name, error);
}

const QStringList& nrrdHeaderFileTypes() {
    static const QStringList types{QStringLiteral("nrrd"), QStringLiteral("NRRD"), QStringLiteral("nhdr")};
    return types;
}

QStringList nrrdDataFileTypes(const NRRDfmt& fmt) {
    QStringList types{fmt.encoding};
    if (nrrdEncoding(fmt.encoding) == NRRDEncoding::Gzip)
        for (const QString& type : {QStringLiteral("gz"), QStringLiteral("raw.gz")})
            if (!types.contains(type))
                types.append(type);
    return types;
}

std::optional<qint64> nrrdVoxelBytes(const NRRDfmt& fmt) {
    const auto bytes = voxelBytes(fmt.width, fmt.height, fmt.depth);
    // One byte to spare: gzip data are inflated one byte past the size to tell a longer stream.
    if (!bytes || *bytes == 0 || *bytes >= static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return static_cast<qint64>(*bytes);
}
