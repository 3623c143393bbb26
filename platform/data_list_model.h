#pragma once
// The list-to-model adapter: a data list as a table model for Qt's views. One row per visible
// row of the list, one column per field shown; it follows the list's row notifications and
// asks the list for its next page when a view reaches the last row held.

#include "data_list.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <functional>

namespace plat {

class DataListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataListModel(QObject *parent = nullptr);

    void setDataList(DataList *list);
    DataList *dataList() const { return m_list; }
    // The fields shown, in column order, with their titles; none: every field of the list.
    void setColumns(const QStringList &fields, const QStringList &titles);
    QString fieldAt(int column) const;
    void setReadOnly(bool on) { m_readOnly = on; }
    // True while rows are being added, removed or replaced: a view's current index moves then
    // on its own and must not move the list.
    bool isChangingRows() const { return m_changingRows > 0; }
    // Where a failed edit (a value the field does not take) is reported.
    void setErrorReporter(std::function<void(const QString &)> report) { m_report = std::move(report); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // A view that shows the last row held asks for the next page of the list.
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    // Reads every row of the list that is not read yet.
    void fetchAll();

private:
    void resetFromList();
    void rowAppended(int row);
    void rowsFetched(int first, int count);
    void rowRemoved(int row);
    void rowChanged(int row);
    QStringList shownFields() const;

    QPointer<DataList> m_list;
    QList<QMetaObject::Connection> m_connections;
    QStringList m_fields;
    QStringList m_titles;
    QStringList m_shown; // the fields of the columns, as the views know them
    int m_rows = 0;      // the row count as the views know it
    int m_changingRows = 0;
    bool m_readOnly = false;
    std::function<void(const QString &)> m_report;
};

} // namespace plat
