#pragma once
// A line that says what the lists of a window hold: how many rows each shows (and how many
// of them are selected, where the user selects rows), and, while a list is filtered, that it
// is, with the filter in words and one button that clears the filters of every list shown.
// It follows the lists by their notifications; the window only places it.
//
// A list held whole is counted from its rows. One that has more rows to read is counted by the
// server once per opening, after the window has painted its first rows (until then it shows
// "…"); a row being appended and not yet saved is not counted.

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace plat {
class DbGrid;
} // namespace plat

namespace vorbel {

class ListStatus : public QWidget {
    Q_OBJECT
public:
    explicit ListStatus(QWidget *parent = nullptr);

    // Counts the rows of the grid's list as "<noun> N <unit>"; with `selection`, also the rows
    // selected in the grid.
    void addList(plat::DbGrid *grid, const QString &noun, const QString &unit, bool selection = false);

    // The counts as shown, e.g. "货架 12 个  本货架商品 11 种".
    QString countsText() const;
    // The filter sign as shown ("已过滤 本货架商品：零售价 大于 10"), empty while nothing is
    // filtered.
    QString filterText() const;
    QPushButton *clearFilterButton() const { return m_clear; }

    // Clears the filters of every list (each shows all its rows again).
    void clearFilters();
    // Shows the lists as they are now (a count the server must make comes after the next paint).
    void refresh();

private:
    struct Entry {
        QPointer<plat::DbGrid> grid;
        QString noun;
        QString unit;
        bool selection = false;
        int opening = 0;      // the list's openings seen
        int counted = -1;     // the opening the server has counted
    };
    // The rows of the list as the database holds them; -1 while the server has yet to count them.
    int rowsOf(const Entry &e) const;
    void countAfterPaint(const QList<int> &openings);

    QList<Entry> m_entries;
    bool m_countPending = false;
    QLabel *m_counts = nullptr;
    QLabel *m_filter = nullptr;
    QPushButton *m_clear = nullptr;
    bool m_pending = false;
};

} // namespace vorbel
