#pragma once
// Acting on a modal dialog from a test: the action is queued before the call that shows the
// dialog and runs inside the dialog's own event loop, once the dialog is shown.

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace testing_support {

// What became of the next modal dialog.
struct ModalWatch {
    bool shown = false;
    QString caption;
};

// Runs `act` on the next modal dialog. A dialog that is still open after the action (also one
// the action failed on) is rejected, so that no test waits on it. The watch says whether a
// dialog was shown at all; when the call showed none, the action never runs.
inline std::shared_ptr<ModalWatch> onNextModal(std::function<void(QDialog &)> act = {})
{
    auto watch = std::make_shared<ModalWatch>();
    QTimer::singleShot(0, qApp, [watch, act] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        watch->shown = true;
        watch->caption = dialog->windowTitle();
        // As the user meets it: the active window, its controls with the keyboard focus.
        dialog->activateWindow();
        if (!QTest::qWaitForWindowActive(dialog))
            qWarning("the dialog did not become active");
        if (act)
            act(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    return watch;
}

// Lets a queued action that found no dialog run, so that its watch is final.
inline void settle()
{
    QCoreApplication::processEvents();
}

} // namespace testing_support
