/*
 * Entry point, choosing a path from the parsed command line. Help, version and errors print and
 * return before any application object exists. The info and archive query paths run under a
 * console application and return their printers' status. The other paths prepare OpenGL and build
 * a QApplication, then either write a 2D or 3D snapshot or launch the viewer's event loop. A bad
 * command line exits with 2 and a failed snapshot with 1.
 */
#include "app/AppDelegate.h"
#include "app/ArchiveQueryInfo.h"
#include "app/CommandLine.h"
#include "app/Launch.h"
#include "app/Snapshot2D.h"
#include "app/Snapshot3D.h"
#include "app/VolumeInfo.h"
#include "app/VolumePath.h"
#include "app/SnapshotWindow.h"
#include "kit/gpu/GLDevice.h"
#include "loading/NativePath.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    // As bytes the system gives them: a path whose name is not UTF-8 must lead back to its file.
    QStringList arguments;
    // argv[0] is included, so the parser receives the program's own path first.
    for (int i = 0; i < argc; ++i)
        arguments << pathFromNative(argv[i]);
    const CommandLine line = CommandLine::parse(arguments);
    switch (line.action) {
    case CommandLine::Action::Help:
    case CommandLine::Action::Version:
        std::fputs(qPrintable(line.message + QLatin1Char('\n')), stdout);
        return 0;
    case CommandLine::Action::Error:
        reportFailure(line.message);
        // 2 sets a bad command line apart from a run that failed, which returns 1.
        return 2;
    case CommandLine::Action::Info: {
        // No window and no GPU: this runs without a display.
        QCoreApplication app(argc, argv);
        QTextStream out(stdout), errors(stderr);
        return printVolumeInfo(line.paths.first(), line.series, out, errors);
    }
    case CommandLine::Action::Query: {
        QCoreApplication app(argc, argv);
        QTextStream out(stdout), errors(stderr);
        return printArchiveQuery(line.queryURL, line.query, out, errors);
    }
    case CommandLine::Action::Run:
    case CommandLine::Action::Snapshot2D:
    case CommandLine::Action::Snapshot3D:
    case CommandLine::Action::SnapshotWindow:
        break;
    }

    // Every path from here on needs the GPU, and this happens before the QApplication is
    // constructed.
    gpu::prepareOpenGL();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qxviewer"));
    QApplication::setApplicationVersion(QStringLiteral(QX_VERSION));

    if (line.action == CommandLine::Action::Snapshot2D) {
        QString error;
        Snapshot2DRequest request;
        request.path = line.snapshotPath;
        request.size = line.snapshotSize;
        // value(0) yields an empty string when no path was given, where first() would need a
        // non-empty list.
        request.volumePath = line.paths.value(0);
        request.series = line.series;
        request.plane = line.plane;
        request.slice = line.slice;
        request.slab = line.slab;
        request.window = line.window;
        // On false, writeSnapshot2D has put its reason in error, which is printed before exiting
        // with 1.
        if (!writeSnapshot2D(request, &error)) {
            reportFailure(error);
            return 1;
        }
        return 0;
    }

    if (line.action == CommandLine::Action::Snapshot3D) {
        QString error;
        Snapshot3DRequest request;
        request.path = line.snapshotPath;
        request.size = line.snapshotSize;
        request.azimuth = line.azimuth;
        request.clutmode = line.clutmode;
        request.preset = line.preset;
        request.blend = line.blend;
        request.shade = line.shade;
        request.view = line.cameraView;
        request.volumePath = line.paths.value(0);
        request.series = line.series;
        if (!writeSnapshot3D(request, &error)) {
            reportFailure(error);
            return 1;
        }
        return 0;
    }

    AppDelegate delegate;
    // Sets up the viewer around the delegate; the windows only appear once exec runs the event
    // loop.
    launchApplication(delegate);
    if (!line.paths.isEmpty())
        // Once the window is up, so that a long load shows its progress in it. A window
        // snapshot opens the largest series rather than asking which: nobody would answer.
        QTimer::singleShot(0, &app, [&delegate, path = line.paths.first(), series = line.series,
                                     asks = line.action != CommandLine::Action::SnapshotWindow] {
            // The delegate is captured by reference, which holds because it lives until main
            // returns, after the event loop has ended.
            openVolumeAt(delegate, path, series, asks);
        });
    int snapshotStatus = 0;
    // The status is written through a pointer into main's local, which outlives the event loop
    // that produces it.
    if (line.action == CommandLine::Action::SnapshotWindow)
        snapshotWindowLater(delegate, {line.snapshotPath, line.snapshotSize, line.view3D, line.editor, line.paths.value(0)},
                            &snapshotStatus);
    const int status = app.exec();
    // Runs only after the event loop has returned, so nothing is drawn after teardown.
    kit::Application::shared().terminate();
    // A failing event loop takes precedence; otherwise a failed window snapshot decides the exit
    // code, for example loop 0 and snapshot 1 gives 1.
    return status != 0 ? status : snapshotStatus;
}
