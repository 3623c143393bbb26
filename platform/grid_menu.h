#pragma once
// A grid's menu, shown by a right click on its rows or titles (or the menu key): entries in
// groups, a line between groups, each group in the order its entries were added. The grid
// puts its own entries in (copying, clearing the filter, the designed columns); a window adds
// the tools it offers, an exporter its own, each with one call.

#include <QList>
#include <QPointer>

class QAction;
class QMenu;
class QWidget;

namespace plat {

class GridMenu {
public:
    enum class Group { Copy, Search, Columns, More };

    // Adds `action` to the end of `group`, or before `before` when that is in the group.
    void add(Group group, QAction *action, QAction *before = nullptr);
    // The entries of the menu, group by group (for tests and assistive technology).
    QList<QAction *> actions() const;
    // A new menu with the entries, lines between the groups; the caller owns it.
    QMenu *build(QWidget *parent) const;

private:
    struct Entry {
        Group group;
        QPointer<QAction> action;
    };
    QList<Entry> m_entries;
};

} // namespace plat
