#pragma once
// What every dialog of the grid-tools library has in common, and the columns of a grid as the
// dialogs offer them.
//
// The dialogs have no Q_OBJECT of their own: the library is unloaded after every call, and no
// meta-object of it may stay registered with Qt once it is gone.

#include <QList>
#include <QString>

class QDialog;
class QWidget;

namespace plat {
class DbGrid;
} // namespace plat

namespace brenlo {

// Object name (for assistive technology and tests), caption, the font "宋体" 14 px, title bar
// with the close box only.
void SetUpToolDialog(QDialog &dialog, const QString &objectName, const QString &caption);
// The caption of a tool working on `grid`: the tool's name, then the grid's list when it has
// one ("选择列 – 本货架商品").
QString GridToolCaption(const QString &tool, const plat::DbGrid &grid);
// Centres the laid-out dialog over a control (nothing without one).
void CenterOver(QDialog &dialog, const QWidget *control);

struct GridColumnInfo {
    int column = 0;
    QString field;
    QString title; // the grid's heading (the field name when the column has no title)
    bool visible = true;
};

// Every column of the grid, in grid order (the list's fields when the grid declares none).
QList<GridColumnInfo> GridColumnsOf(const plat::DbGrid &grid);
// The field of the grid's current column, or an empty text.
QString CurrentGridField(const plat::DbGrid &grid);

} // namespace brenlo
