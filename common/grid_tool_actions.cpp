/*
 * Builds menu actions that run the grid tools on the grid they belong to. Each action is a child
 * of its grid and is deleted with it. Its tool runs inside guarded, so an error ends in the
 * general report and not in Qt's event loop.
 */
#include "grid_tool_actions.h"

#include "bridges.h"
#include "failure_report.h"
#include "platform/db_grid.h"

#include <QAction>

namespace vorbel {
namespace {

QAction *toolAction(plat::DbGrid *grid, const char *name, const QString &caption, void (*tool)(plat::DbGrid *))
{
    auto *action = new QAction(caption, grid);
    action->setObjectName(QLatin1String(name));
    QObject::connect(action, &QAction::triggered, grid, [grid, tool] { guarded([grid, tool] { tool(grid); }); });
    return action;
}

} // namespace

void AddGridTools(plat::DbGrid *grid)
{
    using Group = plat::GridMenu::Group;
    grid->addMenuAction(Group::Search, toolAction(grid, "actGridLocate", QStringLiteral("定位(&O)…"),
                                                  [](plat::DbGrid *g) { GridLocate(g); }),
                        grid->clearFilterAction());
    QAction *next = toolAction(grid, "actGridLocateNext", QStringLiteral("查找下一个"), [](plat::DbGrid *g) { GridLocateNext(g); });
    next->setShortcut(QKeySequence(Qt::Key_F3));
    next->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The shortcut needs a widget that holds the action. With the context above, F3 answers only
    // while the focus is in this grid or a child of it, so grids side by side do not compete.
    grid->addAction(next);
    grid->addMenuAction(Group::Search, next, grid->clearFilterAction());
    grid->addMenuAction(Group::Search, toolAction(grid, "actGridFilter", QStringLiteral("过滤(&T)…"), &GridFilter),
                        grid->clearFilterAction());
    grid->addMenuAction(Group::Columns, toolAction(grid, "actGridColumns", QStringLiteral("选择列(&Z)…"), &GridColumns),
                        grid->defaultColumnsAction());
}

} // namespace vorbel
