/*
 * Keeps the panes of a splitter at fixed fractions of its room. A keeper object, owned by the
 * splitter as its child, filters the resize events of the splitter and its panes. When the
 * splitter resizes, the stored fractions become pixel sizes; when a pane resizes by itself, the
 * pixel sizes become the new fractions. A flag set while the keeper lays out tells the two apart.
 */
#include "splitter_shares.h"

#include <QEvent>
#include <QResizeEvent>
#include <QSplitter>

namespace plat {
namespace {

// Negative sizes count as 0: 300 and 100 give 0.75 and 0.25. When no pane has a size yet, all get
// equal shares instead of a division by zero.
QList<double> sharesOf(const QList<int> &sizes)
{
    double total = 0;
    for (int s : sizes)
        total += qMax(0, s);
    QList<double> out;
    for (int s : sizes)
        out << (total > 0 ? qMax(0, s) / total : 1.0 / sizes.size());
    return out;
}

bool fits(const QSplitter *splitter, const QList<double> &shares)
{
    if (shares.size() != splitter->count() || shares.isEmpty())
        return false;
    double total = 0;
    for (double s : shares) {
        // Written as a negation so that NaN, which fails both comparisons, is rejected too.
        if (!(s >= 0 && s <= 1))
            return false;
        total += s;
    }
    return total > 0.99 && total < 1.01;
}

// The room the panes share at a splitter size: what the handles leave of it.
int roomAt(const QSplitter *splitter, const QSize &size)
{
    int handles = 0;
    // Counting starts at 1 because three panes have two handles between them: 810 pixels with
    // 5-pixel handles leave 800.
    for (int i = 1; i < splitter->count(); ++i)
        if (splitter->widget(i)->isVisibleTo(splitter) || !splitter->isVisible())
            handles += splitter->handleWidth();
    const int whole = splitter->orientation() == Qt::Horizontal ? size.width() : size.height();
    return whole - handles;
}

} // namespace

SplitterShares::SplitterShares(QSplitter *splitter, const QList<int> &sizes) : QObject(splitter), m_splitter(splitter)
{
    setObjectName(QStringLiteral("splitterShares"));
    m_shares = sharesOf(sizes.size() == splitter->count() ? sizes : splitter->sizes());
    splitter->installEventFilter(this);
    for (int i = 0; i < splitter->count(); ++i)
        splitter->widget(i)->installEventFilter(this);
}

SplitterShares *SplitterShares::keep(QSplitter *splitter, const QList<int> &sizes)
{
    if (SplitterShares *kept = of(splitter))
        return kept;
    return new SplitterShares(splitter, sizes);
}

SplitterShares *SplitterShares::of(const QSplitter *splitter)
{
    return splitter ? splitter->findChild<SplitterShares *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QList<double> SplitterShares::shares(const QSplitter *splitter)
{
    if (const SplitterShares *kept = of(splitter))
        return kept->m_shares;
    return sharesOf(splitter->sizes());
}

void SplitterShares::setShares(QSplitter *splitter, const QList<double> &shares)
{
    if (!fits(splitter, shares))
        return;
    if (SplitterShares *kept = of(splitter)) {
        kept->m_shares = shares;
        // With no room yet this does nothing, and the stored shares take effect at the next
        // resize.
        kept->apply(roomAt(splitter, splitter->size()));
        return;
    }
    QList<int> weights;
    for (double s : shares)
        weights << qRound(s * 100000);
    splitter->setSizes(weights); // the splitter shares its room out by these weights
}

void SplitterShares::apply(int total)
{
    if (total <= 0)
        return;
    QList<int> sizes;
    int given = 0;
    for (qsizetype i = 0; i < m_shares.size(); ++i) {
        // The last pane takes the remainder, so thirds of 100 give 33, 33 and 34. Shares 0.5, 0.5
        // and 0 of 101 give 51, 51 and -1, hence the clamp below.
        const int size = i + 1 < m_shares.size() ? qRound(m_shares.at(i) * total) : total - given;
        sizes << qMax(0, size);
        given += size;
    }
    // Setting sizes resizes the panes, and reading those rounded pixels back would make the shares
    // drift.
    m_applying = true;
    m_splitter->setSizes(sizes);
    m_applying = false;
}

void SplitterShares::takeSizes()
{
    const QList<int> sizes = m_splitter->sizes();
    int total = 0;
    for (int s : sizes)
        total += s;
    // With every pane at 0 the old shares stay; sharesOf would make them equal.
    if (total > 0)
        m_shares = sharesOf(sizes);
}

bool SplitterShares::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Resize || m_applying)
        return false;
    if (watched == m_splitter) {
        // Seen before the splitter lays its panes out: they get their shares of the new room.
        const QSize size = static_cast<QResizeEvent *>(event)->size();
        apply(roomAt(m_splitter, size));
    } else if (m_splitter->isVisible()) {
        // A pane resized within an unchanged splitter: a handle was moved.
        const QSize old = static_cast<QResizeEvent *>(event)->oldSize();
        // Not a handle move: a pane's first resize, which has no valid old size, or one while the
        // splitter's own resize event is still pending.
        if (old.isValid() && roomAt(m_splitter, m_splitter->size()) > 0 && !m_splitter->testAttribute(Qt::WA_PendingResizeEvent))
            takeSizes();
    }
    return false;
}

} // namespace plat
