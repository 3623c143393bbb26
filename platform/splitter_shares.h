#pragma once
// A splitter whose panes keep their shares of its width (or height): when the window grows or
// shrinks, each pane grows or shrinks by its share, and where the user (or a program) moves a
// handle, the new shares are kept. The shares are what a window layout remembers of such a
// splitter, so that a splitter left in a large window opens in a smaller one with every pane
// still in view. User-interface thread only.

#include <QList>
#include <QObject>

class QSplitter;

namespace plat {

class SplitterShares : public QObject {
    Q_OBJECT
public:
    // Keeps the splitter's shares from now on, starting from the shares of `sizes` (one a pane;
    // otherwise of its present sizes, which mean nothing before it is first laid out).
    static SplitterShares *keep(QSplitter *splitter, const QList<int> &sizes = {});
    // The keeper of a splitter, or nullptr.
    static SplitterShares *of(const QSplitter *splitter);

    // The shares of the panes, each between 0 and 1, together 1 (of the present sizes when
    // nothing is kept).
    static QList<double> shares(const QSplitter *splitter);
    // Gives the panes these shares, now and (for a kept splitter) at every later resize. A list
    // that does not fit the splitter's panes is ignored.
    static void setShares(QSplitter *splitter, const QList<double> &shares);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SplitterShares(QSplitter *splitter, const QList<int> &sizes);
    void apply(int total);
    void takeSizes();

    QSplitter *m_splitter;
    QList<double> m_shares;
    bool m_applying = false;
};

} // namespace plat
