#include "enter_as_tab.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace plat {

EnterAsTab::EnterAsTab(QWidget *window) : QObject(window), m_window(window)
{
    qApp->installEventFilter(this);
}

EnterAsTab *EnterAsTab::install(QWidget *window)
{
    return new EnterAsTab(window);
}

namespace {
const char *const kConfirms = "enterConfirms";
}

void EnterAsTab::letConfirm(QWidget *control)
{
    control->setProperty(kConfirms, true);
}

bool EnterAsTab::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !m_window || !watched->isWidgetType())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    auto *target = static_cast<QWidget *>(watched);
    // isAncestorOf stops at window borders: dialogs and pop-ups over the window are not its.
    if (target != m_window && !m_window->isAncestorOf(target))
        return false;
    // Also when the key, ignored by such a control, comes on to the window itself.
    for (const QWidget *start : {static_cast<const QWidget *>(target), static_cast<const QWidget *>(QApplication::focusWidget())})
        for (const QWidget *w = start; w && w != m_window; w = w->parentWidget())
            if (w->property(kConfirms).toBool())
                return false;
    // A Tab sent to the window itself moves the focus along the window's focus chain, from the
    // control that has the focus, whatever that control would do with a Tab of its own.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(m_window, &tab);
    return true;
}

} // namespace plat
