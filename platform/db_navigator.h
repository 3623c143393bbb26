#pragma once
// The record navigator: buttons first, prior, next and last that move a data source's current
// row. A button is disabled where it cannot move (first and prior on the first row, next and
// last on the last row, all four on an empty or closed list). Each button shows its hint as a
// tooltip and carries it as its accessible name. The buttons take no keyboard focus, so the
// navigator stays out of a window's focus order.

#include "data_source.h"

#include <QPointer>
#include <QWidget>

class QToolButton;

namespace plat {

class DbNavigator : public QWidget {
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last };

    explicit DbNavigator(QWidget *parent = nullptr);

    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_source; }
    QToolButton *button(Button which) const { return m_buttons[which]; }
    // Presses a button as a click does.
    void press(Button which);

private:
    void updateButtons();

    QPointer<DataSource> m_source;
    QList<QMetaObject::Connection> m_connections;
    QToolButton *m_buttons[4] = {};
};

} // namespace plat
