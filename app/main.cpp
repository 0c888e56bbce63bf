#include "app/CommandLine.h"
#include "app/Snapshot2D.h"
#include "kit/gpu/GLDevice.h"
#include "viewer2d/QXMTKView2D.h"
#include "viewer2d/QXRenderer2D.h"

#include <QApplication>
#include <QMainWindow>

#include <cstdio>

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = CommandLine::parse(arguments);
    switch (line.action) {
    case CommandLine::Action::Help:
    case CommandLine::Action::Version:
        std::fputs(qPrintable(line.message + QLatin1Char('\n')), stdout);
        return 0;
    case CommandLine::Action::Error:
        std::fputs(qPrintable(QStringLiteral("qxviewer: ") + line.message + QLatin1Char('\n')), stderr);
        return 2;
    case CommandLine::Action::Run:
    case CommandLine::Action::Snapshot2D:
        break;
    }

    gpu::prepareOpenGL();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qxviewer"));
    QApplication::setApplicationVersion(QStringLiteral(QX_VERSION));

    if (line.action == CommandLine::Action::Snapshot2D) {
        QString error;
        if (!writeSnapshot2D(line.snapshotPath, line.snapshotSize, &error)) {
            std::fputs(qPrintable(QStringLiteral("qxviewer: ") + error + QLatin1Char('\n')), stderr);
            return 1;
        }
        return 0;
    }

    QMainWindow window;
    auto* view = new QXMTKView2D(&window, gpu::Device::systemDefault());
    window.setCentralWidget(view);
    QXRenderer2D renderer(*view);
    view->setDelegate(&renderer);
    window.resize(800, 600);
    window.setWindowTitle(QStringLiteral("QX viewer"));
    window.show();
    const int status = app.exec();
    view->setDelegate(nullptr);
    return status;
}
