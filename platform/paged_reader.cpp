/*
 * Reads a statement's result in pages, each by a query of its own. open() tries the paged form and
 * otherwise runs the statement whole; fetch() goes on from the ordering values that rememberLast()
 * kept of the last row; hold() takes over rows the caller already has as a complete result. open()
 * and hold() start with close(), so nothing of an earlier result carries over.
 */
#include "paged_reader.h"
#include "code_key.h"
#include "database.h"
#include "error.h"
#include "sql_text.h"

namespace plat {
namespace {

ServerKind serverOf(const QString &databaseName)
{
    const Connection *c = Connection::byName(databaseName);
    return c ? c->server().kind : ServerKind::Other;
}

} // namespace

PagedReader::PagedReader() = default;
PagedReader::~PagedReader() = default;

void PagedReader::setStatement(const QString &text)
{
    // The page texts and columns belong to the old statement. Parameter values survive for names
    // that the new text shares.
    close();
    m_statement = text;
    m_params.setMarkers(sql::prepare(text).parameters, true);
}

void PagedReader::prepare(Query &query, const QString &text) const
{
    query.setDatabaseName(m_databaseName);
    query.setSql(text);
    query.setParams(m_params);
}

QVector<QVector<QVariant>> PagedReader::open()
{
    close();
    Query query;
    bool paged = false;
    if (!m_keyColumns.isEmpty()) {
        auto page = std::make_unique<sql::PageStatement>(m_statement, m_keyColumns, serverOf(m_databaseName));
        if (page->isPageable()) {
            try {
                prepare(query, page->firstPage(m_pageSize));
                query.open();
                // Kept only once the query has opened. If the paged form raises an Error, m_page
                // stays empty and the plain statement runs instead, with its own error reaching
                // the caller.
                m_page = std::move(page);
                paged = true;
            } catch (const Error &) {
            }
        }
    }
    if (!paged) {
        prepare(query, m_statement);
        query.open();
    }
    // Must precede the lookups below, which search m_columns.
    m_columns = query.fieldNames();
    findKeyColumns();
    m_afterColumn.clear();
    if (m_page)
        for (const QString &column : m_page->afterColumns())
            m_afterColumn << columnIndex(column);
    QVector<QVector<QVariant>> rows = query.takeRows();
    m_open = true;
    m_nextRows = m_pageSize;
    rememberLast(rows, m_pageSize);
    return rows;
}

void PagedReader::findKeyColumns()
{
    m_keyColumn.clear();
    for (const QString &key : std::as_const(m_keyColumns)) {
        const int column = columnIndex(key);
        // All or nothing: part of a key could match different rows, so one missing column switches
        // off the filtering in fetch().
        if (column < 0) {
            m_keyColumn.clear();
            break;
        }
        m_keyColumn << column;
    }
}

QVector<QVector<QVariant>> PagedReader::hold(const QStringList &columns, QVector<QVector<QVariant>> rows)
{
    close();
    m_columns = columns;
    findKeyColumns();
    m_open = true;
    // close() left m_more false, so fetch() returns nothing and count() answers with this number.
    m_read = int(rows.size());
    return rows;
}

void PagedReader::close()
{
    m_open = false;
    m_page.reset();
    m_columns.clear();
    m_more = false;
    m_nextRows = 0;
    m_read = 0;
    m_afterColumn.clear();
    m_last.clear();
    m_keyColumn.clear();
}

int PagedReader::columnIndex(const QString &name) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void PagedReader::rememberLast(const QVector<QVector<QVariant>> &rows, int asked)
{
    m_read += int(rows.size());
    m_more = false;
    if (!m_page || rows.isEmpty())
        return;
    // A full page may have more behind it; a short one is the last. If the result ends exactly on
    // a full page, one further fetch comes back empty and settles it.
    m_more = asked > 0 && rows.size() >= asked;
    // Pages double up to the largest: after a first page of 50, 100 are asked for, then 200.
    m_nextRows = qMin(2 * qMax(asked, m_nextRows), largestPage());
    m_last.clear();
    for (int column : std::as_const(m_afterColumn))
        m_last << (column >= 0 ? rows.last().at(column) : QVariant());
}

QVector<QVector<QVariant>> PagedReader::fetch(bool rest, const QSet<QString> &held)
{
    if (!m_more)
        return {};
    QVector<bool> nulls;
    nulls.reserve(m_last.size());
    for (const QVariant &v : std::as_const(m_last))
        nulls << v.isNull();
    const int asked = rest ? 0 : m_nextRows;
    Query query;
    prepare(query, m_page->nextPage(asked, nulls));
    // A column whose last value was null is tested with "is null" and has no parameter, hence the
    // check.
    for (int i = 0; i < m_last.size(); ++i)
        if (query.hasParam(sql::PageStatement::parameterName(i)))
            query.setParam(sql::PageStatement::parameterName(i), m_last.at(i));
    query.open();
    QVector<QVector<QVariant>> rows = query.takeRows();
    // The page goes on after its last row, also when that row is left out.
    rememberLast(rows, asked);
    // The rows left out are already counted in m_read. A page can thus come back empty although
    // more rows follow.
    if (!held.isEmpty() && !m_keyColumn.isEmpty()) {
        rows.removeIf([&](const QVector<QVariant> &row) { return held.contains(keyOf(row, m_keyColumn)); });
    }
    return rows;
}

int PagedReader::count() const
{
    if (!m_more)
        return m_read;
    Query query;
    prepare(query, m_page->countStatement());
    query.open();
    return query.isEmpty() ? 0 : query.field(query.fieldNames().value(0)).asInteger();
}

QString PagedReader::keyOf(const QVector<QVariant> &values, const QVector<int> &columns)
{
    QString text;
    // The separator after each value keeps ("ab", "c") apart from ("a", "bc"). Keys in `held` must
    // be built by this same function to match.
    for (int c : columns)
        text += (c >= 0 && c < values.size() ? codeKey(values.at(c).toString()) : QString()) + QChar(0x1f);
    return text;
}

} // namespace plat
