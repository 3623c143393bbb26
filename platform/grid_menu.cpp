/*
 * Keeps the entries in one list sorted by group, so that building a menu is a single pass. The
 * list does not own its actions: a deleted one reads as null and is passed over.
 */
#include "grid_menu.h"

#include <QAction>
#include <QMenu>

namespace plat {

void GridMenu::add(Group group, QAction *action, QAction *before)
{
    // After the entries of its group, unless put before one of them.
    qsizetype at = 0;
    // With entries Copy, Copy, Columns, a Search entry goes in at 2. A `before` outside the group
    // is not matched, and the action goes to the group's end.
    while (at < m_entries.size() && m_entries.at(at).group <= group
           && !(before && m_entries.at(at).group == group && m_entries.at(at).action == before))
        ++at;
    m_entries.insert(at, Entry{group, action});
}

QList<QAction *> GridMenu::actions() const
{
    QList<QAction *> actions;
    for (const Entry &e : m_entries)
        if (e.action)
            actions << e.action;
    return actions;
}

QMenu *GridMenu::build(QWidget *parent) const
{
    auto *menu = new QMenu(parent);
    bool first = true;
    Group last = Group::Copy;
    for (const Entry &e : m_entries) {
        if (!e.action || !e.action->isVisible())
            continue;
        // Entries passed over do not change `last`, so a group with nothing visible adds no line.
        if (!first && e.group != last)
            menu->addSeparator();
        menu->addAction(e.action);
        first = false;
        last = e.group;
    }
    return menu;
}

} // namespace plat
