#include "list_status.h"

#include "common/failure_report.h"
#include "platform/after_paint.h"
#include "platform/data_list.h"
#include "platform/db_grid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace vorbel {

ListStatus::ListStatus(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("listStatus"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(8);
    m_counts = new QLabel(this);
    m_counts->setObjectName(QStringLiteral("lblCounts"));
    m_counts->setAccessibleName(QStringLiteral("记录数"));
    m_counts->setTextFormat(Qt::PlainText);
    m_filter = new QLabel(this);
    m_filter->setObjectName(QStringLiteral("lblFilter"));
    m_filter->setAccessibleName(QStringLiteral("过滤条件"));
    m_filter->setTextFormat(Qt::PlainText);
    // The sign must be seen: dark red on the panel.
    QPalette red = m_filter->palette();
    red.setColor(QPalette::WindowText, QColor(176, 0, 0));
    m_filter->setPalette(red);
    m_filter->hide();
    m_clear = new QPushButton(QStringLiteral("清除过滤(&L)"), this);
    m_clear->setObjectName(QStringLiteral("btnClearFilter"));
    m_clear->setToolTip(QStringLiteral("显示全部记录"));
    m_clear->setAutoDefault(false);
    m_clear->hide();
    row->addWidget(m_counts);
    row->addWidget(m_filter, 1);
    row->addWidget(m_clear);
    connect(m_clear, &QPushButton::clicked, this, [this] { guarded([this] { clearFilters(); }); });
}

void ListStatus::addList(plat::DbGrid *grid, const QString &noun, const QString &unit, bool selection)
{
    m_entries.append(Entry{grid, noun, unit, selection});
    // Many notifications come in one step (a re-read moves, opens, fills): shown once after it.
    const auto later = [this] {
        if (m_pending)
            return;
        m_pending = true;
        QTimer::singleShot(0, this, [this] {
            m_pending = false;
            refresh();
        });
    };
    if (plat::DataList *list = grid->dataList()) {
        connect(list, &plat::DataList::dataChanged, this, later);
        // A new opening is counted anew.
        const int index = int(m_entries.size()) - 1;
        connect(list, &plat::DataList::afterOpen, this, [this, index] { ++m_entries[index].opening; });
    }
    connect(grid->listModel(), &QAbstractItemModel::modelReset, this, later);
    connect(grid->listModel(), &QAbstractItemModel::rowsInserted, this, later);
    connect(grid->listModel(), &QAbstractItemModel::rowsRemoved, this, later);
    if (selection)
        connect(grid, &plat::DbGrid::selectedRowsChanged, this, later);
    refresh();
}

QString ListStatus::countsText() const
{
    return m_counts->text();
}

QString ListStatus::filterText() const
{
    return m_filter->isHidden() ? QString() : m_filter->text();
}

int ListStatus::rowsOf(const Entry &e) const
{
    plat::DataList *list = e.grid->dataList();
    if (!list || !list->isOpen())
        return 0;
    // The row being appended is not in the database until it is saved.
    const int unsaved = list->state() == plat::DataList::State::Insert ? 1 : 0;
    if (!list->canFetchMore())
        return list->recordCount() - unsaved;
    if (e.counted != e.opening)
        return -1;
    int rows = -1;
    // Counted once per opening (later calls adjust that count); a failing count reaches the
    // general error report.
    guarded([&] { rows = list->totalCount() - unsaved; });
    return rows;
}

void ListStatus::refresh()
{
    QStringList counts, filters;
    bool waiting = false;
    for (const Entry &e : std::as_const(m_entries)) {
        if (!e.grid)
            continue;
        const int rows = rowsOf(e);
        waiting = waiting || rows < 0;
        const QString number = rows < 0 ? QStringLiteral("…") : QString::number(rows);
        QString text = QStringLiteral("%1 %2 %3").arg(e.noun, number, e.unit);
        if (e.selection) {
            const QString selected = e.grid->isWholeResultSelected()
                ? number
                : QString::number(e.grid->selectedRowsInOrder().size());
            text += QStringLiteral("，已选择 %1 %2").arg(selected, e.unit);
        }
        counts << text;
        const QString words = e.grid->filterInWords();
        if (!words.isEmpty())
            filters << e.noun + QStringLiteral("：") + words;
    }
    m_counts->setText(counts.join(QStringLiteral("    ")));
    const bool filtered = !filters.isEmpty();
    m_filter->setText(filtered ? QStringLiteral("已过滤 ") + filters.join(QStringLiteral("；")) : QString());
    m_filter->setToolTip(m_filter->text());
    m_filter->setHidden(!filtered);
    m_clear->setHidden(!filtered);
    if (waiting && !m_countPending) {
        // The line has changed, so the window paints again: the count follows that paint,
        // which shows the grids' new rows as well.
        m_countPending = true;
        m_counts->update();
        QList<int> openings;
        for (const Entry &e : std::as_const(m_entries))
            openings << e.opening;
        plat::runAfterPaint(m_counts, this, [this, openings] { countAfterPaint(openings); });
    }
}

void ListStatus::countAfterPaint(const QList<int> &openings)
{
    m_countPending = false;
    // Only the openings that were painted before; a list opened since waits for its own paint.
    for (qsizetype i = 0; i < m_entries.size() && i < openings.size(); ++i)
        if (m_entries.at(i).opening == openings.at(i))
            m_entries[i].counted = openings.at(i);
    refresh();
}

void ListStatus::clearFilters()
{
    for (const Entry &e : std::as_const(m_entries))
        if (e.grid)
            e.grid->clearFilter();
    refresh();
}

} // namespace vorbel
