/*
 * Gives the tool dialogs a common look and position, and reads a grid's columns into plain values
 * that a dialog can list.
 */
#include "tool_dialog.h"

#include "tool_text.h"

#include "platform/db_grid.h"

#include <QDialog>
#include <QFont>

namespace brenlo {

void SetUpToolDialog(QDialog &dialog, const QString &objectName, const QString &caption)
{
    dialog.setObjectName(objectName);
    dialog.setWindowTitle(caption);
    dialog.setAccessibleName(caption);
    dialog.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QFont font;
    // The families are tried in order, so the later names serve where the earlier ones are not
    // installed.
    font.setFamilies({text("宋体"), text("SimSun"), text("WenQuanYi Zen Hei")});
    font.setPixelSize(14);
    dialog.setFont(font);
}

QString GridToolCaption(const QString &tool, const plat::DbGrid &grid)
{
    return grid.caption().isEmpty() ? tool : tool + text(" – ") + grid.caption();
}

void CenterOver(QDialog &dialog, const QWidget *control)
{
    if (!control)
        return;
    // The size must be settled before the position is worked out from it. A dialog of 300 by 200
    // over a control centred at (500, 400) then moves to (350, 300).
    dialog.adjustSize();
    const QPoint centre = control->mapToGlobal(control->rect().center());
    dialog.move(centre - QPoint(dialog.width() / 2, dialog.height() / 2));
}

QList<GridColumnInfo> GridColumnsOf(const plat::DbGrid &grid)
{
    QList<GridColumnInfo> columns;
    const plat::DataListModel *model = grid.listModel();
    for (int c = 0; c < model->columnCount(); ++c) {
        GridColumnInfo info;
        info.column = c;
        info.field = model->fieldAt(c);
        info.title = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        if (info.title.isEmpty())
            info.title = info.field;
        info.visible = grid.isColumnVisible(c);
        columns << info;
    }
    return columns;
}

QString CurrentGridField(const plat::DbGrid &grid)
{
    const int column = grid.currentIndex().column();
    // Without a current cell the column is -1; the model is not asked then, and the caller gets an
    // empty string.
    return column >= 0 ? grid.listModel()->fieldAt(column) : QString();
}

} // namespace brenlo
