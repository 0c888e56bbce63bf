#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QRegularExpression>

CommandLine CommandLine::parse(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("QX viewer: DICOM series and NRRD volumes in 2D and 3D."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version."));
    const QCommandLineOption snapshot(QStringLiteral("snapshot2d"),
                                      QStringLiteral("Draw the first frame of the 2D view into FILE.png and exit."),
                                      QStringLiteral("FILE.png"));
    const QCommandLineOption window(QStringLiteral("snapshot-window"),
                                    QStringLiteral("Open the 2D viewer window, save a picture of it into FILE.png and exit."),
                                    QStringLiteral("FILE.png"));
    const QCommandLineOption info(QStringLiteral("info"),
                                  QStringLiteral("Load PATH without a window and print its volume record."));
    const QCommandLineOption size(QStringLiteral("size"),
                                  QStringLiteral("For snapshots only: the picture of --snapshot2d or the window of "
                                                 "--snapshot-window (default 800x600)."),
                                  QStringLiteral("WxH"));
    parser.addOptions({help, version, snapshot, window, info, size});
    parser.addPositionalArgument(QStringLiteral("PATH"), QStringLiteral("A DICOM folder or file, or an NRRD header."),
                                 QStringLiteral("[PATH]"));

    CommandLine line;
    if (!parser.parse(arguments)) {
        line.action = Action::Error;
        line.message = parser.errorText();
        return line;
    }
    line.paths = parser.positionalArguments();
    if (line.paths.size() > 1) {
        line.action = Action::Error;
        line.message = QStringLiteral("one PATH at most, not %1").arg(line.paths.size());
        return line;
    }
    if (parser.isSet(help)) {
        line.action = Action::Help;
        // Without an application object yet, Qt cannot name the program in its usage line.
        const QString program = QFileInfo(arguments.value(0)).fileName();
        line.message = parser.helpText().replace(QStringLiteral("<executable_name>"),
                                                 program.isEmpty() ? QStringLiteral("qxviewer") : program);
    } else if (parser.isSet(version)) {
        line.action = Action::Version;
        line.message = QStringLiteral("qxviewer " QX_VERSION);
    } else if (parser.isSet(snapshot)) {
        line.action = Action::Snapshot2D;
        line.snapshotPath = parser.value(snapshot);
    } else if (parser.isSet(info)) {
        line.action = Action::Info;
        if (line.paths.size() != 1) {
            line.action = Action::Error;
            line.message = QStringLiteral("--info wants one PATH");
            return line;
        }
    } else if (parser.isSet(window)) {
        line.action = Action::SnapshotWindow;
        line.snapshotPath = parser.value(window);
    }
    if (parser.isSet(size) && line.action != Action::Snapshot2D && line.action != Action::SnapshotWindow) {
        line.action = Action::Error;
        line.message = QStringLiteral("--size applies to snapshots only (--snapshot2d, --snapshot-window)");
        return line;
    }
    if (parser.isSet(size)) {
        static const QRegularExpression form(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$"));
        const auto match = form.match(parser.value(size));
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
