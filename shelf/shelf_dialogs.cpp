/*
 * Small helpers for dialogs: leaving a box, trimming and filling boxes, guarding against a freed
 * register, and sizing or marking controls. FocusExitWatcher is the only one that keeps state; the
 * others work on what they are given and return.
 */
#include "shelf_dialogs.h"

#include "common/message_boxes.h"
#include "host_link/back_office_tables.h"
#include "platform/db_grid.h"
#include "shelf_register.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QWidget>

namespace vorbel {

// The box is the watcher's parent, so the watcher goes with it and the caller need not keep or
// delete it.
FocusExitWatcher::FocusExitWatcher(QWidget *box, std::function<void()> left)
    : QObject(box), m_box(box), m_left(std::move(left))
{
    connect(qApp, &QApplication::focusChanged, this, &FocusExitWatcher::focusChanged);
}

void FocusExitWatcher::focusChanged(QWidget *old, QWidget *now)
{
    // The signal is application-wide, so most moves concern other boxes. A null side means that
    // focus came from or went to no widget of this application.
    if (!m_box || !old || !now || old != m_box)
        return;
    // Focus moving to a child of the box is still inside it.
    if (now->window() != m_box->window() || m_box->isAncestorOf(now))
        return;
    m_left();
}

// With two leading blanks and the cursor at 5 in "  AB ", the cursor becomes 5 - 2 = 3 and is
// limited to 2, the end of "AB". Text already trimmed is not set again, which spares a textChanged
// signal.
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
    // Closing a dialog before its exec() has no lasting effect, as exec() would show it again; the
    // queued call runs once the loop does, and is dropped if the dialog is destroyed first.
    if (later)
        QMetaObject::invokeMethod(&dialog, [&dialog] { dialog.done(QDialog::Rejected); }, Qt::QueuedConnection);
    else
        dialog.done(QDialog::Rejected);
    return nullptr;
}

// With count 12 and all 12 goods given, 8 are named and 4 are left; with only 5 given, the rest is
// 7.
QString GoodsListText(const QList<QPair<QString, QString>> &goods, int count)
{
    QStringList lines{QStringLiteral("共 %1 种商品：").arg(count)};
    for (int i = 0; i < goods.size() && i < kGoodsListed; ++i)
        lines << goods.at(i).first + QStringLiteral("  ") + goods.at(i).second;
    const int listed = int(qMin<qsizetype>(kGoodsListed, goods.size()));
    if (count > listed)
        lines << QStringLiteral("……另有 %1 种").arg(count - listed);
    return lines.join(QLatin1Char('\n'));
}

// The mark is placed once from the label's current position, so the label must already stand where
// it belongs.
void MarkRequired(QLabel *label)
{
    auto *mark = new QLabel(QStringLiteral("*"), label->parentWidget());
    mark->setObjectName(QStringLiteral("required_") + (label->buddy() ? label->buddy()->objectName() : QString()));
    QPalette red = mark->palette();
    red.setColor(QPalette::WindowText, QColor(200, 0, 0));
    mark->setPalette(red);
    mark->setToolTip(QStringLiteral("必填"));
    mark->adjustSize();
    mark->move(label->x() - mark->width() - 1, label->y());
    if (QWidget *box = label->buddy())
        box->setAccessibleDescription(QStringLiteral("必填"));
}

// If 13 digits measure 91 pixels, a fitted column designed at 60 counts as 91 + 12 = 103, while
// one designed at 120 keeps 120.
int GridFullWidth(const plat::DbGrid *grid)
{
    int width = 2 * grid->frameWidth() + grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
    const int code = grid->fontMetrics().horizontalAdvance(QStringLiteral("0000000000000")) + 12;
    for (const plat::DbGridColumn &c : grid->columns()) {
        if (c.hidden)
            continue;
        const int designed = c.width > 0 ? c.width : grid->defaultColumnWidth();
        width += c.fitValues ? qMax(designed, code) : designed;
    }
    return width;
}

} // namespace vorbel
