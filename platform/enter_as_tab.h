#pragma once
// Enter as Tab: a window or dialog installs it so that the Enter key (Return or the keypad's
// Enter, character code 13) is swallowed and the focus moves to the next control in focus
// order, as the Tab key moves it. It watches the whole application's key events, so it sees a
// key before the control that has the focus does (also a grid, which would use Enter itself),
// and acts only for keys meant for the window's own controls; a drop-down list that is open, a
// dialog shown over the window, or another window is left alone. Enter with Ctrl or Alt passes.
// A control let confirm keeps Enter for its dialog, which presses its default button.

#include <QObject>
#include <QPointer>

class QWidget;

namespace plat {

class EnterAsTab : public QObject {
    Q_OBJECT
public:
    // Acts for `window` and its controls while it lives; owned by the window.
    static EnterAsTab *install(QWidget *window);

    // Enter in `control` (and the controls inside it) is not moved on: it reaches the dialog.
    static void letConfirm(QWidget *control);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit EnterAsTab(QWidget *window);

    QPointer<QWidget> m_window;
};

} // namespace plat
