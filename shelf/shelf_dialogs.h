#pragma once
// What the shelf window, its commands and dialogs share: the report of a window freed under an
// open dialog, the "box left" test trigger, the marks of required boxes and the room a grid
// needs. A failed operation is shown by RunOperation (common/failure_report.h).

#include "common/failure_report.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <functional>

class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QWidget;

namespace plat {
class DbGrid;
} // namespace plat

namespace vorbel {

class ShelfRegister;
class TfrmSpShelfAssign;

// Shown when the shelf–goods window that a dialog works on was freed while it was open.
inline const QString kWindowClosedMessage = QStringLiteral("货架－商品对照窗口已关闭");

// The register a dialog works on while its window lives. When the window was freed (and its
// register with it): reports kWindowClosedMessage, closes the dialog (queued when `later`,
// for a dialog not yet in its event loop) and returns nullptr.
ShelfRegister *LiveRegister(QDialog &dialog, const QPointer<ShelfRegister> &shelves, bool later = false);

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

// Goods named in a question, under their number: "共 N 种商品：", a line "code  name" for each
// of the first of them, then "……另有 M 种" for the rest. `goods` holds the first ones (or
// all), `count` how many there are in all.
QString GoodsListText(const QList<QPair<QString, QString>> &goods, int count);
// How many goods GoodsListText names at the most.
inline constexpr int kGoodsListed = 8;

// The width a grid needs to show every column of its design, with its frame and scroll bar; a
// column widened to its values is given the width of a 13-digit code at least.
int GridFullWidth(const plat::DbGrid *grid);

// Marks the box of `label` (its buddy) as one that must be filled: a red "*" before the label,
// and "必填" said of the box to assistive technology.
void MarkRequired(QLabel *label);

// The box's items become the user descriptions of table muser, in the order of the user
// names (BackOfficeTables); the items it had go first. Errors pass on to the caller.
void FillUserList(QComboBox &box);

} // namespace vorbel
