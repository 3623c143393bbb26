/*
 * Finds the goods texts in rows of a sheet whose layout is not known beforehand. The constructor
 * looks for known titles in the first row. Without them, lookupTexts() offers the texts of all
 * columns, the caller looks them up, and decide() picks the column by what was found. lines() then
 * gives one text per row, so it depends on the column and the header decision made before it.
 */
#include "goods_list.h"

#include <QSet>

namespace vorbel {
namespace {

// Header words for the goods code, then for the bar code: a row's code comes first.
const QStringList &codeTitles()
{
    static const QStringList titles{QStringLiteral("商品编码"), QStringLiteral("编码"), QStringLiteral("商品代码"),
                                    QStringLiteral("货号"), QStringLiteral("内码"), QStringLiteral("incode")};
    return titles;
}
const QStringList &barcodeTitles()
{
    static const QStringList titles{QStringLiteral("商品条码"), QStringLiteral("条码"), QStringLiteral("条形码"),
                                    QStringLiteral("barcode")};
    return titles;
}

int columnTitled(const QStringList &cells, const QStringList &titles)
{
    // The titles are the outer loop, so an earlier title wins over a later one even when its
    // column stands further right. The whole cell must match, apart from case.
    for (const QString &title : titles)
        for (int c = 0; c < cells.size(); ++c)
            if (cells.at(c).compare(title, Qt::CaseInsensitive) == 0)
                return c;
    return -1;
}

bool hasDigit(const QStringList &cells)
{
    for (const QString &cell : cells)
        for (const QChar ch : cell)
            if (ch.isDigit())
                return true;
    return false;
}

} // namespace

GoodsList::GoodsList(SheetRows rows) : m_rows(std::move(rows))
{
    if (m_rows.isEmpty())
        return;
    const QStringList &first = m_rows.constFirst().cells;
    const int code = columnTitled(first, codeTitles());
    const int barcode = columnTitled(first, barcodeTitles());
    // The code column is put in first because textOf() takes the first named cell that is not
    // empty; the bar code only fills in for an empty code.
    if (code >= 0)
        m_named << code;
    if (barcode >= 0 && barcode != code)
        m_named << barcode;
    if (!m_named.isEmpty()) {
        m_headerLine = m_rows.constFirst().line;
        m_skipFirst = true;
    }
}

QStringList GoodsList::lookupTexts(int maxLength, const std::function<QString(const QString &)> &key) const
{
    QStringList texts;
    QSet<QString> seen;
    // Texts with the same key are taken once, in the spelling met first, so the look-up is not
    // asked twice for one goods text.
    const auto take = [&](const QString &text) {
        if (text.isEmpty() || text.size() > maxLength)
            return;
        const QString k = key(text);
        if (!seen.contains(k)) {
            seen.insert(k);
            texts << text;
        }
    };
    for (qsizetype r = m_skipFirst ? 1 : 0; r < m_rows.size(); ++r) {
        const QStringList &cells = m_rows.at(r).cells;
        if (m_named.isEmpty()) {
            for (const QString &cell : cells)
                take(cell);
        } else {
            // A row may be shorter than the header row, so a named column can be absent from it.
            for (int c : m_named)
                if (c < cells.size())
                    take(cells.at(c));
        }
    }
    return texts;
}

void GoodsList::decide(const std::function<bool(const QString &)> &found)
{
    if (!m_named.isEmpty() || m_rows.isEmpty())
        return;
    int columns = 0;
    for (const SheetRow &row : std::as_const(m_rows))
        columns = qMax(columns, int(row.cells.size()));
    // Per column: its values, and how many of them name goods (a header is not counted).
    QVector<int> values(columns, 0), named(columns, 0);
    for (qsizetype r = 0; r < m_rows.size(); ++r) {
        const QStringList &cells = m_rows.at(r).cells;
        for (int c = 0; c < cells.size(); ++c) {
            if (cells.at(c).isEmpty())
                continue;
            const bool hit = found(cells.at(c));
            // Such a cell is left out of the values so that a header does not lower its column's
            // share: a title above four codes, three of them found, counts as 3 of 4, not 3 of 5.
            if (r == 0 && !hit && !hasDigit(cells))
                continue; // perhaps a header
            ++values[c];
            if (hit)
                ++named[c];
        }
    }
    // The column in which the greatest share of values names goods; the first of equals.
    int best = -1;
    // Shares are compared by cross-multiplying, without fractions. With 3 of 4 in the best column
    // so far and 2 of 2 in this one, 2 * 4 = 8 exceeds 3 * 2 = 6, so this one wins. The strict
    // comparison keeps the leftmost of equals, and qint64 keeps the products from overflowing.
    for (int c = 0; c < columns; ++c)
        if (named.at(c) > 0 && (best < 0 || qint64(named.at(c)) * values.at(best) > qint64(named.at(best)) * values.at(c)))
            best = c;
    if (best < 0) // nothing names goods: the first column that holds anything, all of it not found
        for (int c = 0; c < columns && best < 0; ++c)
            if (values.at(c) > 0)
                best = c;
    // Must be set before textOf() is called below, which reads this column. It is 0 when every
    // cell is empty.
    m_column = qMax(0, best);
    // A first row of words that names no goods is a header of its own words.
    const SheetRow &first = m_rows.constFirst();
    const QString text = textOf(first);
    // A list of one row is never taken for a header, so a single text that names no goods still
    // comes out of lines() and can be reported.
    if (m_rows.size() > 1 && !hasDigit(first.cells) && (text.isEmpty() || !found(text))) {
        m_skipFirst = true;
        m_headerLine = first.line;
    }
}

QString GoodsList::textOf(const SheetRow &row) const
{
    if (m_named.isEmpty())
        return m_column >= 0 && m_column < row.cells.size() ? row.cells.at(m_column) : QString();
    for (int c : m_named)
        if (c < row.cells.size() && !row.cells.at(c).isEmpty())
            return row.cells.at(c);
    return QString();
}

QVector<GoodsListLine> GoodsList::lines() const
{
    QVector<GoodsListLine> out;
    out.reserve(m_rows.size());
    for (qsizetype r = m_skipFirst ? 1 : 0; r < m_rows.size(); ++r) {
        const QString text = textOf(m_rows.at(r));
        if (!text.isEmpty())
            out.append({m_rows.at(r).line, text});
    }
    return out;
}

} // namespace vorbel
