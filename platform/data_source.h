#pragma once
// A data source ties one data list to the controls that show it (grids, bound edit boxes,
// navigators): they follow its signals and reach the list through it.

#include "data_list.h"

#include <QObject>
#include <QPointer>

namespace plat {

class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject *parent = nullptr);
    explicit DataSource(DataList *list, QObject *parent = nullptr);

    void setDataList(DataList *list);
    DataList *dataList() const { return m_list; }

    // A bound control's failure (a value the field does not take, a move on a closed list):
    // emitted as errorOccurred, or written to the standard error stream when nothing listens,
    // since a control's event handler has no caller to raise it to.
    void reportError(const QString &message);

signals:
    // The list's data-change notification.
    void dataChanged();
    // The current row moved (or the rows were replaced).
    void currentRowChanged(int row);
    void stateChanged();
    // Another list was set (or the list went away).
    void dataListChanged();
    void errorOccurred(const QString &message);

private:
    QPointer<DataList> m_list;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace plat
