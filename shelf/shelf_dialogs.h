#pragma once
// What the shelf commands and dialogs share: the report of a window freed under an open
// dialog, the "box left" test trigger, and the transaction around their changes.

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QDialog;
class QLineEdit;
class QWidget;

namespace vorbel {

class TfrmSpShelfAssign;

// Shown when the shelf–goods window that a dialog works on was freed while it was open.
inline const QString kWindowClosedMessage = QStringLiteral("货架－商品对照窗口已关闭");

// The window a dialog works on while it lives. When it was freed: reports
// kWindowClosedMessage, closes the dialog (queued when `later`, for a dialog not yet in its
// event loop) and returns nullptr.
TfrmSpShelfAssign *LiveWindow(QDialog &dialog, const QPointer<TfrmSpShelfAssign> &window, bool later = false);

// Calls `left` when the focus moves from `box` to another control of the same window, as an
// exit handler of the box: the focus moving to another window (a message box, a picker) or
// the window losing the activation is no exit. It runs after the focus has moved, so the
// handler may open a modal box and put the focus back.
class FocusExitWatcher : public QObject {
    Q_OBJECT
public:
    FocusExitWatcher(QWidget *box, std::function<void()> left);

private:
    void focusChanged(QWidget *old, QWidget *now);

    QPointer<QWidget> m_box;
    std::function<void()> m_left;
};

// Replaces the box's text by itself with blanks trimmed at both ends; the cursor stays where
// it was among the characters kept.
void TrimBoxText(QLineEdit &box);

// Runs `changes` between BeginTransaction and CommitTransaction. On an error the transaction
// is rolled back and ErrorBox shows `lead` directly followed by the error's message (and by
// the roll back's own message if that failed too); false then. The caller forgets a list's
// applied changes only after this returned true, so that a failed server commit leaves them
// pending.
bool RunInTransaction(const std::function<void()> &changes, const QString &lead = QString());

} // namespace vorbel
