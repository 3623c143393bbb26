#pragma once
// One group of a shelf check as a table for a view: the goods checked, missing or found out of
// place, or the unknown codes. It follows the check row by row, so a scan costs the view one
// row whatever the number of rows.

#include "shelf_check.h"

#include <QAbstractTableModel>
#include <QPointer>

namespace vorbel {

class CheckGroupModel : public QAbstractTableModel {
    Q_OBJECT
public:
    CheckGroupModel(ShelfCheck *check, CheckGroup group, QObject *parent = nullptr);

    CheckGroup group() const { return m_group; }
    // The field of each column, as the printed result names it too.
    QStringList fields() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The text of a cell of a goods: the field's value, the shelves joined ("未分配" for none).
    static QString goodsText(const CheckGoods &goods, const QString &field);

private:
    void inserted(CheckGroup group, int row);
    void removed(CheckGroup group, int row);
    void reset();

    QPointer<ShelfCheck> m_check;
    CheckGroup m_group;
    int m_rows = 0; // the row count as the views know it
};

} // namespace vorbel
