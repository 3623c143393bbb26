#pragma once
// Typing as the user types.

#include <QString>
#include <QTest>
#include <QWidget>

namespace testing_support {

// Types text into the widget that has the focus, as the keyboard (or an input method, for the
// characters that no key gives) delivers it.
inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

} // namespace testing_support
