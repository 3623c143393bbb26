/*
 * Passes one list's signals on as the source's own, so controls stay connected to the source while
 * setDataList swaps the list beneath them.
 */
#include "data_source.h"

#include <QMetaMethod>
#include <cstdio>

namespace plat {

DataSource::DataSource(QObject *parent) : QObject(parent) {}

DataSource::DataSource(DataList *list, QObject *parent) : QObject(parent)
{
    setDataList(list);
}

void DataSource::setDataList(DataList *list)
{
    if (m_list == list)
        return;
    // Without this, a replaced list that is still alive would go on driving the controls.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_list = list;
    if (list) {
        // By the time destroyed arrives the QPointer is already null, so slots of dataListChanged
        // that call dataList() get nullptr.
        m_connections << connect(list, &DataList::dataChanged, this, &DataSource::dataChanged)
                      << connect(list, &DataList::currentRowChanged, this, &DataSource::currentRowChanged)
                      << connect(list, &DataList::stateChanged, this, &DataSource::stateChanged)
                      << connect(list, &QObject::destroyed, this, &DataSource::dataListChanged);
    }
    emit dataListChanged();
}

void DataSource::reportError(const QString &message)
{
    if (isSignalConnected(QMetaMethod::fromSignal(&DataSource::errorOccurred)))
        emit errorOccurred(message);
    else
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

} // namespace plat
