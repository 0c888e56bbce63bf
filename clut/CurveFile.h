#pragma once

#include "clut/CurveSet.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <variant>

// A file of curves, the presets' and the user's own alike (JSON, documented in
// docs/CURVE_FILES.md):
//   {"format": "qxviewer-curves", "version": 1, "name": "Bone", "shading": true,
//    "blend": "composite", "curves": [ ... the list of CurveListJson ... ]}
// "shading" and "blend" may be absent: the view then keeps its own. "valueUnit" says what
// the points' x are: "stored" (the default) voxel values, or "permilleOfRange", thousandths
// of the volume's range of values, for modalities without a fixed scale (MR).
struct CurveFile {
    enum class ValueUnit { Stored, PermilleOfRange };

    static constexpr int kVersion = 1;
    static constexpr qint64 kLargestFile = 1 << 20;
    static inline const QString kFormat = QStringLiteral("qxviewer-curves");
    static inline const QStringList kBlendModes{QStringLiteral("composite"), QStringLiteral("mip"),
                                                QStringLiteral("minip")};

    QString name;
    CurveSet curves;
    std::optional<bool> shading;
    QString blend;  // one of kBlendModes, or empty
    ValueUnit valueUnit = ValueUnit::Stored;

    // The curves on a volume whose values run from `low` to `high`: as stored, or placed on
    // that range (points kept 10 values apart).
    CurveSet curvesForRange(double low, double high) const;

    // The file at `path`, or why it is refused, naming the file.
    static std::variant<CurveFile, QString> read(const QString& path);
    static std::variant<CurveFile, QString> parse(const QByteArray& json);
    QByteArray toJson() const;
    // Writes the file; the error naming the file, or nothing.
    std::optional<QString> write(const QString& path) const;
};
