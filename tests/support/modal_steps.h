#pragma once
// Driving the modal dialogs that a call under test shows with exec().

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace testing_support {

// Runs `step` on the next modal dialog (other than `previous`) once it is up and its event
// loop runs; for driving dialogs that a call under test shows with exec(). The watch ends
// when it has run; a test that expects no dialog deletes it.
inline QTimer *onNextModal(std::function<void(QWidget *)> step, QWidget *previous = nullptr)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, step = std::move(step), previous] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == previous || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        step(modal);
    });
    timer->start();
    return timer;
}

} // namespace testing_support
