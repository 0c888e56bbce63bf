/*
 * Maps the text of an NRRD "encoding:" value to an encoding this reader decodes, by exact,
 * case-sensitive comparison with a small table of names.
 */
#include "loading/nrrd/NRRDEncoding.h"

#include <QLatin1StringView>

namespace {

// Two names, "gzip" and "gz", lead to the same encoding.
const struct {
    QLatin1StringView name;
    NRRDEncoding encoding;
} kEncodings[] = {
    {QLatin1StringView("raw"), NRRDEncoding::Raw},
    {QLatin1StringView("gzip"), NRRDEncoding::Gzip},
    {QLatin1StringView("gz"), NRRDEncoding::Gzip},
};

}  // namespace

std::optional<NRRDEncoding> nrrdEncoding(QStringView name, QString* problem) {
    for (const auto& entry : kEncodings)
        if (name == entry.name)
            return entry.encoding;
    if (problem)
        *problem = QStringLiteral("the encoding \"%1\" is not supported; only raw and gzip data are")
                       .arg(name);
    return std::nullopt;
}
