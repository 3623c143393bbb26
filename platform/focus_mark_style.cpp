/*
 * Wraps the application's style and adds a dotted frame after the normal drawing of a focused flat
 * button. One shared object serves the buttons it is set on, so it keeps no state about a
 * particular button.
 */
#include "focus_mark_style.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyleOptionButton>

namespace plat {

FocusMarkStyle::FocusMarkStyle() : QProxyStyle(static_cast<QStyle *>(nullptr)) {}

FocusMarkStyle *FocusMarkStyle::instance()
{
    // The QPointer turns null when the application object deletes the style, so no dangling
    // pointer is handed out.
    static QPointer<FocusMarkStyle> style;
    if (!style) {
        style = new FocusMarkStyle;
        style->setParent(qApp); // goes with the application object
    }
    return style;
}

void FocusMarkStyle::markFlatButtons(QWidget *root)
{
    if (!root)
        return;
    // findChildren leaves out `root` itself, hence the extra check below.
    QList<QPushButton *> buttons = root->findChildren<QPushButton *>();
    if (auto *self = qobject_cast<QPushButton *>(root))
        buttons << self;
    for (QPushButton *button : std::as_const(buttons))
        if (button->isFlat() && button->style() != instance())
            button->setStyle(instance());
}

void FocusMarkStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                 const QWidget *widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    if (element != CE_PushButton || !(option->state & State_HasFocus))
        return;
    const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
    if (!button || !(button->features & QStyleOptionButton::Flat))
        return;
    // A dotted frame in the text colour, inside the button's edge, as the classic styles mark
    // the focused button.
    painter->save();
    painter->setPen(QPen(option->palette.color(QPalette::ButtonText), 1, Qt::DotLine));
    // drawRect's outline with a one-pixel pen reaches one pixel past the rectangle's width and
    // height. The 4 therefore leaves the same 3-pixel margin as the left and top.
    painter->drawRect(option->rect.adjusted(3, 3, -4, -4));
    painter->restore();
}

} // namespace plat
