#pragma once
// What the shelf–goods window can undo: one entry per change the register made ("增加&A",
// "删除商品", "删除货架商品", "删除货架", the fix of a shelf check), holding exactly the rows
// that change wrote or removed, and a short history of them, newest first. Plain values
// without widgets or statements: the register records the entries and undoes them
// (ShelfRegister::undoLast).

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace vorbel {

// Rows of one table as the database stored them: every column the table has, as read.
struct StoredRows {
    QStringList columns;
    QVector<QVector<QVariant>> rows;

    bool isEmpty() const { return rows.isEmpty(); }
    int size() const { return int(rows.size()); }
    // The column's index, blind to case; -1 when the rows have no such column.
    int column(const QString &name) const;
    // One column of every row, as text.
    QStringList texts(const QString &name) const;
};

struct UndoEntry {
    enum class Kind {
        AddGoods,       // goods put onto a shelf: undone by removing exactly those rows
        RemoveGoods,    // goods taken off a shelf: undone by writing the rows back
        RemoveAllGoods, // every goods of a shelf taken off: the same
        DeleteShelf,    // a shelf and its goods deleted: both written back as stored
        CheckFix,       // a shelf check's fix: goods taken off this shelf and others, goods put on it
    };
    // A right a change needed, which undoing it needs too.
    enum class Right { Add, Delete };

    Kind kind = Kind::AddGoods;
    QString shelfCode;
    // The goods the change was about: written (AddGoods, CheckFix) or removed (the others).
    QStringList goodsCodes;
    // DeleteShelf: the shelf row as stored. Removals and CheckFix: the goods rows taken off
    // the shelf, as stored.
    StoredRows shelfRow;
    StoredRows goodsRows;
    // CheckFix: the rows of other shelves that it moved onto this one, as stored.
    StoredRows movedRows;

    // Every right the change needed, each once: a fix of a check needs the delete right when
    // it took goods off the shelf and the add right when it put goods on it.
    QList<Right> rights() const;
    // What the change did, in the words of its command: "从货架A01删除商品G1".
    QString description() const;
    // "撤销：" and the description: the undo button's tool tip.
    QString toolTip() const;
};

// The last changes, newest first, at most depth() of them (older ones are forgotten).
class UndoHistory {
public:
    static constexpr int kDefaultDepth = 20;
    explicit UndoHistory(int depth = kDefaultDepth);

    void push(UndoEntry entry);
    bool isEmpty() const { return m_entries.isEmpty(); }
    int size() const { return int(m_entries.size()); }
    int depth() const { return m_depth; }
    // 0 is the newest.
    const UndoEntry &at(int index) const { return m_entries.at(index); }
    const UndoEntry &newest() const { return m_entries.constFirst(); }
    void dropNewest();
    void clear() { m_entries.clear(); }

private:
    QList<UndoEntry> m_entries; // newest first
    int m_depth;
};

} // namespace vorbel
