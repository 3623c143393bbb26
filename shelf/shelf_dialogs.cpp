#include "shelf_dialogs.h"

#include "common/message_boxes.h"
#include "host_link/back_office_tables.h"
#include "shelf_register.h"

#include <QApplication>
#include <QComboBox>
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

void FillUserList(QComboBox &box)
{
    box.clear();
    box.addItems(BackOfficeTables::userDescriptions());
}

ShelfRegister *LiveRegister(QDialog &dialog, const QPointer<ShelfRegister> &shelves, bool later)
{
    if (shelves)
        return shelves;
    ErrorBox(kWindowClosedMessage);
    if (later)
        QMetaObject::invokeMethod(&dialog, [&dialog] { dialog.done(QDialog::Rejected); }, Qt::QueuedConnection);
    else
        dialog.done(QDialog::Rejected);
    return nullptr;
}

} // namespace vorbel
