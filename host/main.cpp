// The demo host: run with --help for its options.

#include "host_options.h"
#include "host_window.h"

#include "platform/qt_translations.h"

#include <QAbstractButton>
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
    plat::installQtTranslations();

    int exitCode = 0;
    {
        host::HostWindow window(options);
        if (!window.start(error)) {
            std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
            if (options.picture.isEmpty())
                window.application()->messageBox(error, window.windowTitle(), plat::MB_ICONERROR);
            return 1;
        }
        // The picture's size from the start: the shelf–goods window sizes itself to the room
        // it finds when it opens.
        if (!options.picture.isEmpty() && options.pictureSize.isValid())
            window.resize(options.pictureSize);
        window.show();
        if (options.openWindow && !window.openShelfWindow(error)) {
            std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
            return 1;
        }
        if (!options.picture.isEmpty()) {
            // Each press opens what a user would see (a dialog runs its own event loop, in which
            // the next steps go on); then the picture is of the dialog in front, if any.
            int step = 0;
            for (const QString &name : std::as_const(options.press)) {
                QTimer::singleShot(300 * ++step, &window, [name] {
                    QWidget *front = QApplication::activeModalWidget();
                    QAbstractButton *target = nullptr;
                    for (QWidget *w : QApplication::allWidgets()) {
                        auto *button = qobject_cast<QAbstractButton *>(w);
                        if (button && button->objectName() == name && button->isVisible() && button->isEnabled()
                            && (!front || front->isAncestorOf(button) || front == button->window()))
                            target = button;
                    }
                    if (!target)
                        std::fprintf(stderr, "No button %s to press\n", name.toLocal8Bit().constData());
                    else
                        QTimer::singleShot(0, target, &QAbstractButton::click);
                });
            }
            // Let the windows lay themselves out and paint before the picture is taken.
            QTimer::singleShot(300 * (step + 1), &window, [&] {
                QWidget *front = QApplication::activeModalWidget();
                const bool saved = (front ? front->grab() : window.grab()).save(options.picture, "PNG");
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
