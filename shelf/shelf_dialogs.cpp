#include "shelf_dialogs.h"

#include "common/message_boxes.h"
#include "host_link/library_connection.h"
#include "platform/error.h"
#include "sp_shelf_assign.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QWidget>

namespace vorbel {

FocusExitWatcher::FocusExitWatcher(QWidget *box, std::function<void()> left)
    : QObject(box), m_box(box), m_left(std::move(left))
{
    connect(qApp, &QApplication::focusChanged, this, &FocusExitWatcher::focusChanged);
}

void FocusExitWatcher::focusChanged(QWidget *old, QWidget *now)
{
    if (!m_box || !old || !now || old != m_box)
        return;
    if (now->window() != m_box->window() || m_box->isAncestorOf(now))
        return;
    m_left();
}

void TrimBoxText(QLineEdit &box)
{
    const QString text = box.text();
    const QString trimmed = text.trimmed();
    if (trimmed == text)
        return;
    qsizetype lead = 0;
    while (lead < text.size() && text.at(lead).isSpace())
        ++lead;
    const int cursor = int(qBound<qsizetype>(0, box.cursorPosition() - lead, trimmed.size()));
    box.setText(trimmed);
    box.setCursorPosition(cursor);
}

TfrmSpShelfAssign *LiveWindow(QDialog &dialog, const QPointer<TfrmSpShelfAssign> &window, bool later)
{
    if (window)
        return window;
    ErrorBox(kWindowClosedMessage);
    if (later)
        QMetaObject::invokeMethod(&dialog, [&dialog] { dialog.done(QDialog::Rejected); }, Qt::QueuedConnection);
    else
        dialog.done(QDialog::Rejected);
    return nullptr;
}

bool RunInTransaction(const std::function<void()> &changes, const QString &lead)
{
    bool begun = false;
    try {
        BeginTransaction();
        begun = true;
        changes();
        CommitTransaction();
        return true;
    } catch (...) {
        QString message = plat::messageOf(std::current_exception());
        try {
            if (begun)
                RollbackTransaction();
        } catch (...) {
            // The server may have ended the transaction itself; say so rather than hide it.
            message += QLatin1Char('\n') + plat::messageOf(std::current_exception());
        }
        ErrorBox(lead + message);
        return false;
    }
}

} // namespace vorbel
