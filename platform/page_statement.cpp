/*
 * Rewrites a select statement as text so that its result can be read in pages that continue from
 * the last row. The constructor scans the top-level words, cuts off the ORDER BY, turns it into
 * sort columns and adds the keys that it lacks. firstPage and nextPage both build their text in
 * ordered(), which wraps the remaining body as a derived table; nextPage adds the condition for
 * resuming. Check isPageable() before using the page texts, since the ordering may be incomplete
 * when it is false.
 */
#include "page_statement.h"

#include <QRegularExpression>

namespace plat::sql {
namespace {

// Positions refer to the original statement, with `end` just past the word, so the constructor can
// cut the text there; the lower-cased copy serves keyword comparison.
struct Word {
    qsizetype start;
    qsizetype end;
    QString lower;
};

// The words of the statement outside quotes, brackets, comments and parentheses.
QList<Word> topLevelWords(const QString &s)
{
    QList<Word> words;
    const qsizetype n = s.size();
    int depth = 0;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            while (j < n) {
                if (s.at(j) == c) {
                    // A doubled quote is a quote inside the literal, as in 'it''s', and does not
                    // end it.
                    if (j + 1 < n && s.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // For an unclosed quote j is n, so this steps past the end and the scan stops.
            i = j + 1;
        } else if (c == QLatin1Char('[')) {
            const qsizetype j = s.indexOf(QLatin1Char(']'), i + 1);
            i = j < 0 ? n : j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && s.at(i + 1) == QLatin1Char('-')) {
            const qsizetype j = s.indexOf(QLatin1Char('\n'), i);
            i = j < 0 ? n : j;
        } else if (c == QLatin1Char('/') && i + 1 < n && s.at(i + 1) == QLatin1Char('*')) {
            const qsizetype j = s.indexOf(QStringLiteral("*/"), i + 2);
            i = j < 0 ? n : j + 2;
        } else if (c == QLatin1Char('(')) {
            ++depth;
            ++i;
        } else if (c == QLatin1Char(')')) {
            --depth;
            ++i;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            qsizetype j = i;
            while (j < n && (s.at(j).isLetterOrNumber() || s.at(j) == QLatin1Char('_')))
                ++j;
            // Words in parentheses are consumed but not recorded, so a subquery's own ORDER BY or
            // TOP neither moves the cut nor prevents paging.
            if (depth == 0)
                words.append({i, j, s.mid(i, j - i).toLower()});
            i = j;
        } else {
            ++i;
        }
    }
    return words;
}

// A plain column, optionally qualified or bracketed: the name the derived table gives it.
QString plainColumn(const QString &expression)
{
    // Captures the last part only: "g.fname" gives fname, "[g].[fname]" the same without brackets.
    // Anything else, such as "a + b" or a column position like "2", does not match and yields an
    // empty name, which makes the statement unpageable.
    static const QRegularExpression part(QStringLiteral(
        R"(^\s*(?:(?:\[[^\]]+\]|[A-Za-z_][A-Za-z0-9_]*)\s*\.\s*)*(\[[^\]]+\]|[A-Za-z_][A-Za-z0-9_]*)\s*$)"));
    const QRegularExpressionMatch m = part.match(expression);
    if (!m.hasMatch())
        return QString();
    QString name = m.captured(1);
    if (name.startsWith(QLatin1Char('[')))
        name = name.mid(1, name.size() - 2);
    return name;
}

} // namespace

PageStatement::PageStatement(const QString &statement, const QStringList &keyColumns, ServerKind server)
    : m_server(server)
{
    const QList<Word> words = topLevelWords(statement);
    qsizetype orderAt = -1, listAt = -1;
    // Each match overwrites the one before, so the last top-level ORDER BY counts.
    for (qsizetype w = 0; w + 1 < words.size(); ++w) {
        if (words.at(w).lower == QLatin1String("order") && words.at(w + 1).lower == QLatin1String("by")) {
            orderAt = words.at(w).start;
            listAt = words.at(w + 1).end;
        }
    }
    bool pageable = !keyColumns.isEmpty();
    for (const Word &w : words) {
        // Matched as bare words, so an unquoted column called offset also rules out paging; the
        // result is then read whole.
        if (w.lower == QLatin1String("top") || w.lower == QLatin1String("limit") || w.lower == QLatin1String("offset")
            || w.lower == QLatin1String("fetch"))
            pageable = false;
        // A clause after the ORDER BY (FOR UPDATE, ...) is not an ordering we can take apart.
        if (orderAt >= 0 && w.start > listAt
            && (w.lower == QLatin1String("for") || w.lower == QLatin1String("option") || w.lower == QLatin1String("union")))
            pageable = false;
    }
    // The ordering has to leave the body, because SQL Server refuses an ORDER BY in a derived
    // table that has no TOP or OFFSET.
    m_body = orderAt >= 0 ? statement.left(orderAt) : statement;
    if (orderAt >= 0) {
        // Split the list at top-level commas.
        const QString list = statement.mid(listAt);
        QStringList items;
        // Commas inside parentheses do not split: "coalesce(a, b), c" gives two items, and the
        // first is then rejected as no plain column.
        int depth = 0;
        qsizetype from = 0;
        for (qsizetype i = 0; i < list.size(); ++i) {
            const QChar c = list.at(i);
            if (c == QLatin1Char('('))
                ++depth;
            else if (c == QLatin1Char(')'))
                --depth;
            else if (c == QLatin1Char(',') && depth == 0) {
                items << list.mid(from, i - from);
                from = i + 1;
            }
        }
        items << list.mid(from);
        // The direction is taken off before plainColumn sees the item, since "fname desc" would
        // not match as a column.
        static const QRegularExpression direction(QStringLiteral(R"(\s+(asc|desc)\s*$)"),
                                                  QRegularExpression::CaseInsensitiveOption);
        for (QString item : std::as_const(items)) {
            SortColumn column;
            const QRegularExpressionMatch m = direction.match(item);
            if (m.hasMatch()) {
                column.descending = m.captured(1).compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0;
                item.truncate(m.capturedStart());
            }
            column.column = plainColumn(item);
            if (column.column.isEmpty()) {
                pageable = false;
                break;
            }
            m_order << column;
        }
    }
    // The keys make the ordering total. Ordered by fname alone, a page ending at one of several
    // equal names could not resume without skipping or repeating rows; with id added it goes on
    // after (Ann, 3) at (Ann, 4). A key already in the ORDER BY keeps its place and direction and
    // is only marked.
    for (const QString &key : keyColumns) {
        bool named = false;
        for (SortColumn &c : m_order) {
            if (c.column.compare(key, Qt::CaseInsensitive) == 0) {
                c.key = true;
                named = true;
            }
        }
        if (!named)
            m_order << SortColumn{key, false, true};
    }
    m_pageable = pageable;
}

// The index is the column's position in m_order, and so also in afterColumns(); callers bind
// values by that position.
QString PageStatement::parameterName(int index)
{
    return QStringLiteral("vpage_%1").arg(index);
}

QStringList PageStatement::afterColumns() const
{
    QStringList columns;
    for (const SortColumn &c : m_order)
        columns << c.column;
    return columns;
}

QString PageStatement::ordered(const QString &where, int rows) const
{
    QStringList order;
    for (const SortColumn &c : m_order) {
        QString item = c.column + (c.descending ? QStringLiteral(" desc") : QStringLiteral(" asc"));
        // PostgreSQL by default sorts nulls last ascending and first descending, the reverse of
        // what nextPage's null conditions assume. Keys hold no nulls and need no such clause.
        if (m_server == ServerKind::PostgreSql && !c.key)
            item += c.descending ? QStringLiteral(" nulls last") : QStringLiteral(" nulls first");
        order << item;
    }
    // SQL Server takes the limit as TOP before the columns, the others as LIMIT at the end; 0
    // leaves out both.
    const bool limited = rows > 0;
    const QString top = limited && m_server == ServerKind::SqlServer ? QStringLiteral("top %1 ").arg(rows) : QString();
    QString text = QStringLiteral("select %1* from (%2) vpage").arg(top, m_body);
    if (!where.isEmpty())
        text += QStringLiteral(" where ") + where;
    text += QStringLiteral(" order by ") + order.join(QStringLiteral(", "));
    if (limited && m_server != ServerKind::SqlServer)
        text += QStringLiteral(" limit %1").arg(rows);
    return text;
}

QString PageStatement::firstPage(int rows) const
{
    return ordered(QString(), rows);
}

QString PageStatement::nextPage(int rows, const QVector<bool> &lastIsNull) const
{
    // Keys alone, all ascending: a row value, which SQLite and PostgreSQL seek in the key's
    // index instead of reading every row before the last one again.
    bool keysAscending = m_order.size() > 1;
    // One non-key or descending column rules the row value out, since it compares all columns in
    // the same direction and cannot handle nulls. A single key needs none: the general form below
    // is already a plain "id > :vpage_0".
    for (const SortColumn &c : m_order)
        keysAscending = keysAscending && c.key && !c.descending;
    if (keysAscending && (m_server == ServerKind::Embedded || m_server == ServerKind::PostgreSql)) {
        QStringList columns, params;
        for (int i = 0; i < m_order.size(); ++i) {
            columns << m_order.at(i).column;
            params << QLatin1Char(':') + parameterName(i);
        }
        return ordered(QStringLiteral("(%1) > (%2)").arg(columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))),
                       rows);
    }
    // After (v0, v1, ..., vn): c0 after v0, or c0 at v0 and the rest after (v1, ...), with NULL
    // the smallest value of every column.
    QString where;
    // Built from the last column outwards, so `where` holds the condition for the columns to the
    // right. For fname, id ascending it starts as "id > :vpage_1" and ends as "(fname > :vpage_0
    // or (fname = :vpage_0 and id > :vpage_1))".
    for (qsizetype i = m_order.size() - 1; i >= 0; --i) {
        const SortColumn &c = m_order.at(i);
        const bool null = !c.key && i < lastIsNull.size() && lastIsNull.at(i);
        const QString p = QLatin1Char(':') + parameterName(int(i));
        QString after, at;
        if (null) {
            // Null is the smallest value: ascending, every non-null value follows it; descending,
            // nothing does, so `after` stays empty and only ties can go on.
            after = c.descending ? QString() : c.column + QStringLiteral(" is not null");
            at = c.column + QStringLiteral(" is null");
        } else {
            const QString cmp = c.descending ? QStringLiteral(" < ") : QStringLiteral(" > ");
            after = c.column + cmp + p;
            // Descending, nulls come after every value, but "<" is not true for a null, so they
            // need their own test or they would be lost.
            if (c.descending && !c.key)
                after = QLatin1Char('(') + after + QStringLiteral(" or ") + c.column + QStringLiteral(" is null)");
            at = c.column + QStringLiteral(" = ") + p;
        }
        // When the last column has nothing after it, the start is a condition that is never true,
        // leaving the columns before it to supply the rows.
        if (where.isEmpty()) {
            where = after.isEmpty() ? QStringLiteral("1 = 0") : after;
        } else {
            const QString rest = QLatin1Char('(') + at + QStringLiteral(" and ") + where + QLatin1Char(')');
            where = after.isEmpty() ? rest : QLatin1Char('(') + after + QStringLiteral(" or ") + rest + QLatin1Char(')');
        }
    }
    return ordered(where, rows);
}

QString PageStatement::countStatement() const
{
    return QStringLiteral("select count(*) from (%1) vcount").arg(m_body);
}

} // namespace plat::sql
