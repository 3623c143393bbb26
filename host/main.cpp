// The demo host: run with --help for its options.

#include "host_options.h"
#include "host_window.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

int main(int argc, char *argv[])
{
    // The options are read before the application object exists, so --help and a wrong option
    // answer also where no display is.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    host::HostOptions options;
    QString error, help;
    if (!host::parseOptions(arguments, options, error, help)) {
        if (error.isEmpty()) {
            std::fputs(help.toLocal8Bit().constData(), stdout);
            return 0;
        }
        std::fprintf(stderr, "%s\n\n%s", error.toLocal8Bit().constData(), help.toLocal8Bit().constData());
        return 2;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vorbel-host"));

    int exitCode = 0;
    {
        host::HostWindow window(options);
        if (!window.start(error)) {
            std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
            if (options.picture.isEmpty())
                window.application()->messageBox(error, window.windowTitle(), plat::MB_ICONERROR);
            return 1;
        }
        window.show();
        if (options.openWindow && !window.openShelfWindow(error)) {
            std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
            return 1;
        }
        if (!options.picture.isEmpty()) {
            // Let the windows lay themselves out and paint before the picture is taken.
            QTimer::singleShot(300, &window, [&] {
                const bool saved = window.grab().save(options.picture, "PNG");
                if (!saved)
                    std::fprintf(stderr, "Cannot write %s\n", options.picture.toLocal8Bit().constData());
                exitCode = saved ? 0 : 1;
                QApplication::quit();
            });
        } else if (options.queryDialog) {
            QTimer::singleShot(0, &window, &host::HostWindow::openQueryDialog);
        }
        const int loopCode = app.exec();
        if (options.picture.isEmpty())
            exitCode = loopCode;
    }
    return exitCode;
}
