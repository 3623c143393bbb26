#pragma once
// Reads the result of a list's statement: whole, or one page at a time (as QSqlQueryModel
// fetches in chunks), each page a statement of its own, "the rows after the last one read" in
// the statement's order followed by the key (page_statement.h), so that no server result stays
// open between pages.
//
// Pages grow as reading goes on: the first holds pageSize() rows (what a grid shows first, so
// the first paint waits for no more), each further page twice the rows of the one before, up
// to largestPage(). A walk over 10,000 rows thus costs a handful of statements, not one per
// 256 rows. A statement without key columns, or one that cannot be paged, is read whole.
//
// Of edits the reader knows only the keys of the rows a list holds already (rows it wrote
// itself): a page leaves rows with those keys out, compared as the same code (code_key.h).
//
// Everything runs on the user-interface thread. Errors are raised as plat::Error.

#include "named_parameters.h"
#include "page_statement.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

namespace plat {

class Query;

class PagedReader {
public:
    static constexpr int kDefaultPageSize = 256;
    static constexpr int kDefaultLargestPage = 4096;

    PagedReader();
    ~PagedReader();

    // ---- What is read ----
    void setDatabaseName(const QString &name) { m_databaseName = name; }
    QString databaseName() const { return m_databaseName; }
    // Closes the reader. Values of parameters that the new statement has again are kept.
    void setStatement(const QString &text);
    QString statement() const { return m_statement; }
    // Names blind to case; one the statement does not have raises plat::Error. A parameter
    // never given a value is sent as null.
    void setParam(const QString &name, const QVariant &value) { m_params.setValue(name, value); }
    QVariant param(const QString &name) const { return m_params.value(name); }
    const NamedParameters &parameters() const { return m_params; }
    // The columns that identify a row of the result (never NULL). Set while closed.
    void setKeyColumns(const QStringList &columns) { m_keyColumns = columns; }
    // The rows of the first page, and the most rows a page grows to (never fewer than the
    // first page's).
    void setPageSize(int rows) { m_pageSize = qMax(1, rows); }
    int pageSize() const { return m_pageSize; }
    void setLargestPage(int rows) { m_largestPage = qMax(1, rows); }
    int largestPage() const { return qMax(m_pageSize, m_largestPage); }

    // ---- Reading ----
    // Reads the first page, or the whole result when it cannot be paged (a statement that its
    // server does not take as a derived table is read whole: its own errors are the ones
    // raised). Returns the rows; columns() names their values.
    QVector<QVector<QVariant>> open();
    // Opens on rows the caller holds, named by `columns`: nothing is read, and no rows remain.
    QVector<QVector<QVariant>> hold(const QStringList &columns, QVector<QVector<QVariant>> rows);
    void close();
    bool isOpen() const { return m_open; }
    bool isPaged() const { return bool(m_page); }
    // True while rows of the result remain to be read.
    bool canFetchMore() const { return m_more; }
    // How many rows the next page asks for.
    int nextPageRows() const { return m_nextRows; }
    const QStringList &columns() const { return m_columns; }
    int columnIndex(const QString &name) const; // -1 when none
    // The next page, or with `rest` every row after the last one read (one statement). Rows
    // whose key (keyOf) is among `held` are left out. Empty when no rows remain.
    QVector<QVector<QVariant>> fetch(bool rest, const QSet<QString> &held = {});
    // The rows of the whole result: a count statement while rows remain to be read, else the
    // rows read.
    int count() const;

    // The key of a row whose key values stand at `columns` of `values`: equal for rows that
    // the database takes for the same row.
    static QString keyOf(const QVector<QVariant> &values, const QVector<int> &columns);

private:
    // Points `query` at the database with `text`, every parameter of the list's bound.
    void prepare(Query &query, const QString &text) const;
    void rememberLast(const QVector<QVector<QVariant>> &rows, int asked);
    // The key columns in the result's columns (none when one is missing).
    void findKeyColumns();

    QString m_databaseName;
    QString m_statement;
    NamedParameters m_params;
    QStringList m_keyColumns;
    int m_pageSize = kDefaultPageSize;
    int m_largestPage = kDefaultLargestPage;

    bool m_open = false;
    std::unique_ptr<sql::PageStatement> m_page; // while the result is read in pages
    QStringList m_columns;
    bool m_more = false;
    int m_nextRows = 0;
    int m_read = 0;             // rows read so far, those left out included
    QVector<int> m_afterColumn; // the result columns whose last values the next page follows
    QVector<QVariant> m_last;   // those values in the last row read
    QVector<int> m_keyColumn;   // the key columns in the result (empty: keys cannot be told)
};

} // namespace plat
