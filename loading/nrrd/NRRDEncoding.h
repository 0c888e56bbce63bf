#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The ways of storing NRRD data that this reader decodes.
enum class NRRDEncoding { Raw, Gzip };

// The encoding an "encoding:" value names. Empty for any this reader cannot decode, with
// the reason in *problem when given.
std::optional<NRRDEncoding> nrrdEncoding(QStringView name, QString* problem = nullptr);
