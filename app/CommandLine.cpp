/*
 * Turns the program's argument list into a CommandLine record. After Qt parses the options, one
 * action is chosen from flags that exclude one another, then every option that qualifies an action
 * is checked against that action and copied into the record. The first problem found sets
 * Action::Error with its message and returns, so only one problem is reported at a time.
 * parsePlaneOptions handles the 2D-slice options once the action is known, and reportFailure
 * writes such a message to stderr.
 */
#include "app/CommandLine.h"

#include "clut/CurveLibrary.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Reads --plane, --slice, --slab, --slab-mode and --window into `line`; what is wrong with
// them, if anything.
std::optional<QString> parsePlaneOptions(const QCommandLineParser& parser, CommandLine& line,
                                         const QCommandLineOption& plane, const QCommandLineOption& slice,
                                         const QCommandLineOption& slab, const QCommandLineOption& slabMode,
                                         const QCommandLineOption& displayWindow) {
    // When none of these options is given, `line` is left untouched and keeps its defaults.
    const bool any = parser.isSet(plane) || parser.isSet(slice) || parser.isSet(slab) || parser.isSet(slabMode) ||
                     parser.isSet(displayWindow);
    if (!any)
        return std::nullopt;
    // Relies on line.action being set already, which is why parse calls this after choosing the
    // action.
    if (line.action != CommandLine::Action::Snapshot2D)
        return QStringLiteral("--plane, --slice, --slab, --slab-mode and --window apply to --snapshot2d only");
    if (parser.isSet(plane)) {
        const QString name = parser.value(plane);
        // The plane's name is lower-cased but the user's value is not, so only lower-case input
        // such as "coronal" matches.
        for (const PlaneKind kind : {PlaneKind::Axial, PlaneKind::Coronal, PlaneKind::Sagittal})
            if (planeName(kind).toLower() == name)
                line.plane = kind;
        // line.plane is still empty when no plane name matched.
        if (!line.plane)
            return QStringLiteral("--plane wants axial, coronal or sagittal, not \"%1\"").arg(name);
    }
    if (parser.isSet(slice)) {
        bool ok = false;
        const int n = parser.value(slice).toInt(&ok);
        // Slice numbers start at 0; a negative number or a non-integer such as "3.5" is refused.
        if (!ok || n < 0)
            return QStringLiteral("--slice wants a slice number from 0, not \"%1\"").arg(parser.value(slice));
        line.slice = n;
    }
    if (parser.isSet(slab)) {
        bool ok = false;
        // The C locale always reads '.' as the decimal point, so "2.5" is accepted and "2,5"
        // refused whatever the user's locale.
        line.slab.thickness = QLocale::c().toDouble(parser.value(slab), &ok);
        if (!ok || !std::isfinite(line.slab.thickness) || line.slab.thickness < 0 || line.slab.thickness > 10000)
            return QStringLiteral("--slab wants millimetres from 0 to 10000, not \"%1\"").arg(parser.value(slab));
    }
    if (parser.isSet(slabMode)) {
        // A slab mode means nothing without a slab thickness.
        if (!parser.isSet(slab))
            return QStringLiteral("--slab-mode wants --slab");
        const std::optional<SlabMode> mode = slabModeNamed(parser.value(slabMode));
        if (!mode)
            return QStringLiteral("--slab-mode wants max, min or mean, not \"%1\"").arg(parser.value(slabMode));
        line.slab.mode = *mode;
    }
    if (parser.isSet(displayWindow)) {
        // The level may be negative and the width may not; each has one to six digits. For example
        // "40/400" gives level 40 and width 400, "-600/1500" gives -600 and 1500, and "40/0" fails
        // the width check.
        static const QRegularExpression form(QStringLiteral("^(-?\\d{1,6})/(\\d{1,6})$"));
        const auto match = form.match(parser.value(displayWindow));
        if (!match.hasMatch() || match.captured(2).toLongLong() < 1)
            return QStringLiteral("--window wants LEVEL/WIDTH, whole numbers with a width of at least 1, not \"%1\"")
                .arg(parser.value(displayWindow));
        // Stored as {level, width}.
        line.window = std::array<qint64, 2>{match.captured(1).toLongLong(), match.captured(2).toLongLong()};
    }
    return std::nullopt;
}

}  // namespace

CommandLine CommandLine::parse(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("QX viewer: DICOM series and NRRD volumes in 2D and 3D."));
    // Help and version are declared here as ordinary options, so the parser reports them through
    // isSet like the others.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version."));
    const QCommandLineOption snapshot(QStringLiteral("snapshot2d"),
                                      QStringLiteral("Draw the first frame of the 2D view of the sample, or of PATH, "
                                                     "or with --plane, --slice, --slab or --window that plane's slice, "
                                                     "into FILE.png and exit."),
                                      QStringLiteral("FILE.png"));
    const QCommandLineOption snapshot3d(
        QStringLiteral("snapshot3d"),
        QStringLiteral("Draw the first full-quality frame of the 3D view of the sample, or of PATH, into FILE.png and exit."),
        QStringLiteral("FILE.png"));
    const QCommandLineOption azimuth(QStringLiteral("azimuth"),
                                     QStringLiteral("With --snapshot3d: turn the volume DEG degrees about the vertical axis."),
                                     QStringLiteral("DEG"));
    const QCommandLineOption clutmode(QStringLiteral("clutmode"),
                                      QStringLiteral("With --snapshot3d: 0 colours by the curves (default), 1 greyscale through the window."),
                                      QStringLiteral("0|1"));
    const QCommandLineOption blend(QStringLiteral("blend"),
                                   QStringLiteral("With --snapshot3d: composite the samples through the curves "
                                                  "(default), or their maximum or minimum intensity through the window."),
                                   QStringLiteral("composite|mip|minip"));
    const QCommandLineOption shade(QStringLiteral("shade"),
                                   QStringLiteral("With --snapshot3d: light the surfaces by their gradient, or not "
                                                  "(default off)."),
                                   QStringLiteral("on|off"));
    // The accepted preset names come from the curve library's keys, shown joined by '|'.
    const QCommandLineOption preset(QStringLiteral("preset"),
                                    QStringLiteral("With --snapshot3d: the curves, shading and blend mode of a "
                                                   "preset of the Presets menu."),
                                    CurveLibrary::presetKeys().join(QLatin1Char('|')));
    const QCommandLineOption window(
        QStringLiteral("snapshot-window"),
        QStringLiteral("Open the 2D viewer window (with PATH), or a 3D window with --view 3d, save a picture of it "
                       "into FILE.png and exit."),
        QStringLiteral("FILE.png"));
    const QCommandLineOption view(QStringLiteral("view"),
                                  QStringLiteral("With --snapshot-window: the 2D window (default) or a 3D window, "
                                                 "after its first full-quality frame. With --snapshot3d: the side "
                                                 "of the patient the camera looks from (default anterior)."),
                                  QStringLiteral("2d|3d, or anterior|posterior|left|right|superior|inferior"));
    const QCommandLineOption editor(QStringLiteral("editor"),
                                    QStringLiteral("With --snapshot-window --view 3d: show the transfer-function editor."));
    const QCommandLineOption info(QStringLiteral("info"),
                                  QStringLiteral("Load PATH without a window; list every series of its files and "
                                                 "print the volume record of the one opened."));
    const QCommandLineOption series(QStringLiteral("series"),
                                    QStringLiteral("Of a DICOM PATH holding several series, open this one (its "
                                                   "SeriesInstanceUID or SeriesNumber) rather than the largest."),
                                    QStringLiteral("UID|NUMBER"));
    const QCommandLineOption size(QStringLiteral("size"),
                                  QStringLiteral("For snapshots only: the picture of --snapshot2d or --snapshot3d, or "
                                                 "the window of --snapshot-window (default 800x600)."),
                                  QStringLiteral("WxH"));
    const QCommandLineOption plane(QStringLiteral("plane"),
                                   QStringLiteral("With --snapshot2d: the plane drawn (default axial)."),
                                   QStringLiteral("axial|coronal|sagittal"));
    const QCommandLineOption slice(QStringLiteral("slice"),
                                   QStringLiteral("With --snapshot2d: the plane's slice, from 0 along its normal "
                                                  "(default the middle one)."),
                                   QStringLiteral("N"));
    const QCommandLineOption slab(QStringLiteral("slab"),
                                  QStringLiteral("With --snapshot2d: a slab MM millimetres thick around the slice."),
                                  QStringLiteral("MM"));
    const QCommandLineOption slabMode(QStringLiteral("slab-mode"),
                                      QStringLiteral("With --slab: its maximum (default), minimum or mean."),
                                      QStringLiteral("max|min|mean"));
    const QCommandLineOption displayWindow(QStringLiteral("window"),
                                           QStringLiteral("With --snapshot2d: the window's level and width "
                                                          "(default the file's own)."),
                                           QStringLiteral("LEVEL/WIDTH"));
    const QCommandLineOption query(QStringLiteral("query"),
                                   QStringLiteral("List the studies of the archive at dicom://AET@HOST:PORT or "
                                                  "dicomweb+http(s)://HOST[:PORT]/BASE that match "
                                                  "--patient, --patient-id, --study-date, --modality and --accession "
                                                  "(all when none is given), each with its series and their addresses."),
                                   QStringLiteral("URL"));
    const QCommandLineOption patient(QStringLiteral("patient"),
                                     QStringLiteral("With --query: the patient's name (DICOM wildcards * and ? allowed)."),
                                     QStringLiteral("NAME"));
    const QCommandLineOption patientID(QStringLiteral("patient-id"), QStringLiteral("With --query: the patient ID."),
                                       QStringLiteral("ID"));
    const QCommandLineOption studyDate(QStringLiteral("study-date"),
                                       QStringLiteral("With --query: the study date or range, YYYYMMDD-YYYYMMDD (either "
                                                      "end may be left open)."),
                                       QStringLiteral("FROM-TO"));
    const QCommandLineOption modality(QStringLiteral("modality"),
                                      QStringLiteral("With --query: a modality in the study (CT, MR, ...)."),
                                      QStringLiteral("MODALITY"));
    const QCommandLineOption accession(QStringLiteral("accession"),
                                       QStringLiteral("With --query: the accession number."), QStringLiteral("NUMBER"));
    // Every option has to be added here to be recognised; an unknown one makes parse below fail.
    parser.addOptions({help, version, snapshot, snapshot3d, azimuth, clutmode, blend, shade, preset, window, view,
                       editor, info, series, size, plane, slice, slab, slabMode, displayWindow, query, patient,
                       patientID, studyDate, modality, accession});
    parser.addPositionalArgument(QStringLiteral("PATH"),
                                 QStringLiteral("A DICOM folder or file, an NRRD header, or a series in an archive: "
                                                "dicom://AET@HOST:PORT/STUDY_UID/SERIES_UID or "
                                                "dicomweb+http(s)://HOST[:PORT]/BASE/studies/STUDY_UID/series/SERIES_UID."),
                                 QStringLiteral("[PATH]"));

    CommandLine line;
    // An unknown option or a missing value gives Qt's own error text.
    if (!parser.parse(arguments)) {
        line.action = Action::Error;
        line.message = parser.errorText();
        return line;
    }
    line.paths = parser.positionalArguments();
    // A second positional argument is refused; "a b" gives "one PATH at most, not 2".
    if (line.paths.size() > 1) {
        line.action = Action::Error;
        line.message = QStringLiteral("one PATH at most, not %1").arg(line.paths.size());
        return line;
    }
    // The first flag set in this order wins: help, version, snapshot2d, snapshot3d, info,
    // snapshot-window, query. For example "--help --snapshot2d out.png" gives Help, and the later
    // flag is ignored. With none of them the action keeps the record's default.
    if (parser.isSet(help)) {
        line.action = Action::Help;
        // Without an application object yet, Qt cannot name the program in its usage line.
        const QString program = QFileInfo(arguments.value(0)).fileName();
        line.message = parser.helpText().replace(QStringLiteral("<executable_name>"),
                                                 program.isEmpty() ? QStringLiteral("qxviewer") : program);
    } else if (parser.isSet(version)) {
        line.action = Action::Version;
        // QX_VERSION is a string macro joined to the literal at compile time.
        line.message = QStringLiteral("qxviewer " QX_VERSION);
    } else if (parser.isSet(snapshot)) {
        line.action = Action::Snapshot2D;
        line.snapshotPath = parser.value(snapshot);
    } else if (parser.isSet(snapshot3d)) {
        line.action = Action::Snapshot3D;
        line.snapshotPath = parser.value(snapshot3d);
    } else if (parser.isSet(info)) {
        line.action = Action::Info;
        // --info needs exactly one path; with none it is an error.
        if (line.paths.size() != 1) {
            line.action = Action::Error;
            line.message = QStringLiteral("--info wants one PATH");
            return line;
        }
    } else if (parser.isSet(window)) {
        line.action = Action::SnapshotWindow;
        line.snapshotPath = parser.value(window);
    } else if (parser.isSet(query)) {
        line.action = Action::Query;
        line.queryURL = parser.value(query);
        if (!line.paths.isEmpty()) {
            line.action = Action::Error;
            line.message = QStringLiteral("--query takes no PATH");
            return line;
        }
    }
    // Pairs each query filter option with the StudyQuery field it fills, through a pointer to
    // member.
    const struct {
        const QCommandLineOption& option;
        QString StudyQuery::* key;
    } queryKeys[] = {{patient, &StudyQuery::patientName},
                     {patientID, &StudyQuery::patientID},
                     {studyDate, &StudyQuery::studyDate},
                     {modality, &StudyQuery::modality},
                     {accession, &StudyQuery::accessionNumber}};
    for (const auto& k : queryKeys) {
        if (!parser.isSet(k.option))
            continue;
        // A filter without --query is refused and named by its first option name, as in
        // "--patient-id applies to --query only".
        if (line.action != Action::Query) {
            line.action = Action::Error;
            line.message = QStringLiteral("--%1 applies to --query only").arg(k.option.names().first());
            return line;
        }
        // Writes the option's value into the paired field through the pointer to member.
        line.query.*k.key = parser.value(k.option);
    }
    // Accepts eight digits on either side of an optional dash: a single date, a closed range, or a
    // range open at either end. An empty value is not checked because the filter was not given.
    static const QRegularExpression dateRange(QStringLiteral("^(\\d{8})?(-(\\d{8})?)?$"));
    if (!line.query.studyDate.isEmpty() && !dateRange.match(line.query.studyDate).hasMatch()) {
        line.action = Action::Error;
        line.message = QStringLiteral("--study-date wants YYYYMMDD, YYYYMMDD-YYYYMMDD, YYYYMMDD- or -YYYYMMDD, not \"%1\"")
                           .arg(line.query.studyDate);
        return line;
    }
    if (parser.isSet(azimuth)) {
        bool ok = false;
        // Parsed with the C locale, as for --slab; only finiteness is checked, so any real number
        // of degrees is taken.
        line.azimuth = QLocale::c().toDouble(parser.value(azimuth), &ok);
        if (!ok || !std::isfinite(line.azimuth)) {
            line.action = Action::Error;
            line.message = QStringLiteral("--azimuth wants degrees, not \"%1\"").arg(parser.value(azimuth));
            return line;
        }
    }
    if (parser.isSet(clutmode)) {
        const QString mode = parser.value(clutmode);
        // Only the exact strings "0" and "1" are accepted; "01" or " 1" are refused.
        if (mode != QLatin1String("0") && mode != QLatin1String("1")) {
            line.action = Action::Error;
            line.message = QStringLiteral("--clutmode wants 0 or 1, not \"%1\"").arg(mode);
            return line;
        }
        line.clutmode = mode.toInt();
    }
    if (parser.isSet(blend)) {
        const QString name = parser.value(blend);
        const std::optional<VolumeViewingState::BlendMode> found = VolumeViewingState::blendModeNamed(name);
        // A bad name is reported before a wrong action, because the message tests `found` first.
        if (line.action != Action::Snapshot3D || !found) {
            line.action = Action::Error;
            line.message = !found ? QStringLiteral("--blend wants composite, mip or minip, not \"%1\"").arg(name)
                                  : QStringLiteral("--blend applies to --snapshot3d only");
            return line;
        }
        line.blend = *found;
    }
    if (parser.isSet(preset)) {
        const QString name = parser.value(preset);
        const bool known = CurveLibrary::presetKeys().contains(name);
        if (line.action != Action::Snapshot3D || !known) {
            line.action = Action::Error;
            // As with --blend, an unknown name is reported before a wrong action; the error lists
            // every preset name.
            line.message = known ? QStringLiteral("--preset applies to --snapshot3d only")
                                 : QStringLiteral("--preset wants %1, not \"%2\"")
                                       .arg(CurveLibrary::presetKeys().join(QStringLiteral(", ")), name);
            return line;
        }
        line.preset = name;
    }
    if (parser.isSet(shade)) {
        const QString value = parser.value(shade);
        const bool known = value == QLatin1String("on") || value == QLatin1String("off");
        if (line.action != Action::Snapshot3D || !known) {
            line.action = Action::Error;
            line.message = known ? QStringLiteral("--shade applies to --snapshot3d only")
                                 : QStringLiteral("--shade wants on or off, not \"%1\"").arg(value);
            return line;
        }
        // Stored as true for "on" and false for "off".
        line.shade = value == QLatin1String("on");
    }
    // --view is allowed with --snapshot-window and --snapshot3d, --editor only with
    // --snapshot-window.
    if ((parser.isSet(view) && line.action != Action::SnapshotWindow && line.action != Action::Snapshot3D) ||
        (parser.isSet(editor) && line.action != Action::SnapshotWindow)) {
        line.action = Action::Error;
        line.message = QStringLiteral("--view applies to --snapshot-window and --snapshot3d, --editor to "
                                      "--snapshot-window only");
        return line;
    }
    // The meaning of --view depends on the action: with --snapshot3d it names a side of the
    // patient, with --snapshot-window it picks the 2D or 3D window.
    if (parser.isSet(view) && line.action == Action::Snapshot3D) {
        const std::optional<StandardView> side = standardViewNamed(parser.value(view));
        if (!side) {
            line.action = Action::Error;
            line.message = QStringLiteral("--view with --snapshot3d wants anterior, posterior, left, right, superior "
                                          "or inferior, not \"%1\"")
                               .arg(parser.value(view));
            return line;
        }
        line.cameraView = *side;
    } else if (parser.isSet(view)) {
        const QString which = parser.value(view);
        if (which != QLatin1String("2d") && which != QLatin1String("3d")) {
            line.action = Action::Error;
            line.message = QStringLiteral("--view wants 2d or 3d, not \"%1\"").arg(which);
            return line;
        }
        // view3D is set only here, which is only reached for --snapshot-window.
        line.view3D = which == QLatin1String("3d");
    }
    if (parser.isSet(series)) {
        // A value that is blank after trimming is refused, and so is --series without a PATH to
        // pick from.
        line.series = parser.value(series).trimmed();
        if (line.series.isEmpty() || line.paths.isEmpty()) {
            line.action = Action::Error;
            line.message = line.series.isEmpty() ? QStringLiteral("--series wants a SeriesInstanceUID or SeriesNumber")
                                                 : QStringLiteral("--series wants a PATH");
            return line;
        }
    }
    line.editor = parser.isSet(editor);
    // Since view3D comes only from --snapshot-window --view 3d, this also ties --editor to that
    // pairing.
    if (line.editor && !line.view3D) {
        line.action = Action::Error;
        line.message = QStringLiteral("--editor wants --view 3d");
        return line;
    }
    // Runs after the action is final, as parsePlaneOptions needs.
    if (std::optional<QString> wrong = parsePlaneOptions(parser, line, plane, slice, slab, slabMode, displayWindow)) {
        line.action = Action::Error;
        line.message = *wrong;
        return line;
    }
    // --size is refused with any action that does not draw a snapshot.
    if (parser.isSet(size) && line.action != Action::Snapshot2D && line.action != Action::Snapshot3D &&
        line.action != Action::SnapshotWindow) {
        line.action = Action::Error;
        line.message = QStringLiteral("--size applies to snapshots only (--snapshot2d, --snapshot3d, --snapshot-window)");
        return line;
    }
    if (parser.isSet(size)) {
        static const QRegularExpression form(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$"));
        const auto match = form.match(parser.value(size));
        // Without a match the captures are empty and give 0, but hasMatch rejects that case first.
        // For example "1024x768" gives 1024 by 768, while "9000x10" is refused because 9000
        // exceeds 8192.
        const int w = match.captured(1).toInt(), h = match.captured(2).toInt();
        if (!match.hasMatch() || w < 1 || h < 1 || w > 8192 || h > 8192) {
            line.action = Action::Error;
            line.message = QStringLiteral("--size wants WxH, from 1x1 to 8192x8192, not \"%1\"").arg(parser.value(size));
            return line;
        }
        line.snapshotSize = QSize(w, h);
    }
    return line;
}

void reportFailure(const QString& message) {
    // Writes the message straight to stderr with the program's name in front and a newline added.
    std::fputs(qPrintable(QStringLiteral("qxviewer: ") + message + '\n'), stderr);
}
