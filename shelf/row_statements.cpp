/*
 * Reads, deletes and inserts whole table rows without knowing their columns beforehand. Rows
 * travel as StoredRows, the column names beside the values, so what remove() took out can be
 * handed to insert() as it is. forCodes() is the shared way to run a statement over a list of
 * codes, in one go or in chunks. Deletes and inserts compare the number of rows changed with the
 * number expected and throw when they differ.
 */
#include "row_statements.h"

#include "host_link/library_connection.h"
#include "platform/data_list.h"
#include "platform/error.h"

#include <QRegularExpression>

namespace vorbel::rowsql {
namespace {

void bind(plat::Query &query, const Params &params)
{
    // Has to run after each PrepareQuery(), so forCodes() calls it again for every chunk.
    for (const auto &p : params)
        query.setParam(p.first, p.second);
}

// Column names come from the database's own result; only plain names are written into a
// statement.
const QString &plainName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    // A column or table name cannot be bound as a parameter; it becomes part of the statement's
    // text. A name with a space, quote or bracket therefore throws, and insert() tests all names
    // before its first statement.
    if (!plain.match(name).hasMatch())
        throw plat::Error(QStringLiteral("Column \"%1\" cannot be written back").arg(name));
    return name;
}

} // namespace

StoredRows read(plat::Query &query, const QString &statement, const Params &params)
{
    PrepareQuery(query, statement);
    bind(query, params);
    query.open();
    // Braces evaluate their parts from left to right, so the names are read before the rows are
    // taken, and both before the query is closed.
    StoredRows rows{query.fieldNames(), query.takeRows()};
    query.close();
    return rows;
}

void forCodes(plat::Query &query, const QString &statement, const QStringList &codes, const Params &params,
              const std::function<void(plat::Query &, int)> &run)
{
    // An empty list runs nothing, since "in ()" is not valid SQL. A caller such as readCodes()
    // then returns neither rows nor columns.
    if (codes.isEmpty())
        return;
    // Where the server can select the codes out of a single parameter, one statement does for any
    // number of them. An empty text, or no connection, leads to the chunks below.
    const QString list = LibraryConnection()
        ? LibraryConnection()->server().listSelect(QStringLiteral("vcodes"), QStringLiteral("vcode"))
        : QString();
    if (!list.isEmpty()) {
        PrepareQuery(query, statement.arg(list));
        bind(query, params);
        query.setParam(QStringLiteral("vcodes"), plat::listParameter(codes));
        run(query, int(codes.size()));
        return;
    }
    // One statement per chunk, each the same text but the last.
    for (qsizetype start = 0; start < codes.size(); start += kCodeChunk) {
        // If a chunk were 100 codes, 250 codes would run as 100, 100 and 50. The markers are
        // numbered from 0 in each chunk, and codes.at(start + i) finds the code for each. The
        // callback is given n, the codes in this statement, not the total.
        const int n = int(qMin<qsizetype>(kCodeChunk, codes.size() - start));
        QStringList markers;
        markers.reserve(n);
        for (int i = 0; i < n; ++i)
            markers << QStringLiteral(":vcode%1").arg(i);
        PrepareQuery(query, statement.arg(markers.join(QStringLiteral(", "))));
        bind(query, params);
        for (int i = 0; i < n; ++i)
            query.setParam(QStringLiteral("vcode%1").arg(i), codes.at(start + i));
        run(query, n);
    }
}

StoredRows readCodes(plat::Query &query, const QString &statement, const QStringList &codes, const Params &params)
{
    StoredRows out;
    forCodes(query, statement, codes, params, [&](plat::Query &q, int) {
        q.open();
        // Every chunk selects the same columns, so the names of the first one serve for all rows.
        if (out.columns.isEmpty())
            out.columns = q.fieldNames();
        out.rows += q.takeRows();
        q.close();
    });
    return out;
}

void expectChanged(plat::Query &query, int expected)
{
    const int n = query.execSql();
    // A negative count means the number is unknown, which is kept apart from a wrong number: the
    // latter is reported as a record changed by others. The statement has already run when this
    // throws, so undoing it takes the caller's transaction.
    if (n < 0)
        throw plat::Error(QStringLiteral("The database did not tell how many rows it changed"));
    if (n != expected)
        throw plat::Error(plat::recordChangedMessage());
}

StoredRows remove(plat::Query &query, const QString &table, const QString &condition, const Params &params,
                  const QStringList *codes)
{
    StoredRows out;
    const auto each = [&](const QString &statement, const std::function<void(plat::Query &)> &run) {
        if (codes) {
            forCodes(query, statement, *codes, params, [&](plat::Query &q, int) { run(q); });
            return;
        }
        PrepareQuery(query, statement);
        bind(query, params);
        run(query);
    };
    // Both markers are for the whole condition; with codes, the condition must hold a %1 of its
    // own, which forCodes() fills with the list. Where the server can return deleted rows,
    // deleting and reading are one step and no counts need comparing.
    const QString returning = LibraryConnection()->server().deleteReturning(table, condition);
    if (!returning.isEmpty()) {
        each(returning, [&](plat::Query &q) {
            q.execSqlReturning();
            if (out.columns.isEmpty())
                out.columns = q.fieldNames();
            out.rows += q.takeRows();
            q.close();
        });
        return out;
    }
    const QString select = QStringLiteral("select * from %1 where %2").arg(table, condition);
    out = codes ? readCodes(query, select, *codes, params) : read(query, select, params);
    // Summed over all chunks, because it is compared with the total of rows read: 5 rows read but
    // 4 deleted throws.
    int removed = 0;
    each(QStringLiteral("delete from %1 where %2").arg(table, condition), [&](plat::Query &q) {
        const int n = q.execSql();
        if (n < 0)
            throw plat::Error(QStringLiteral("The database did not tell how many rows it changed"));
        removed += n;
    });
    if (removed != out.size())
        throw plat::Error(plat::recordChangedMessage()); // rows came or went between the two
    return out;
}

void insert(plat::Query &query, const QString &table, const StoredRows &rows)
{
    if (rows.isEmpty())
        return;
    const int columns = int(rows.columns.size());
    QStringList names;
    for (const QString &column : rows.columns)
        names << plainName(column);
    plainName(table);
    // SQL Server takes at most 1,000 rows of values and 2,100 parameters a statement.
    const int perStatement = qMax(1, qMin(1000, 2000 / qMax(1, columns)));
    const QString head = QStringLiteral("insert into %1 (%2) values ").arg(table, names.join(QStringLiteral(", ")));
    for (qsizetype start = 0; start < rows.rows.size(); start += perStatement) {
        const int n = int(qMin<qsizetype>(perStatement, rows.rows.size() - start));
        QStringList tuples;
        tuples.reserve(n);
        for (int r = 0; r < n; ++r) {
            QStringList markers;
            for (int c = 0; c < columns; ++c)
                markers << QStringLiteral(":v%1_%2").arg(r).arg(c);
            tuples << QLatin1Char('(') + markers.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        PrepareQuery(query, head + tuples.join(QStringLiteral(", ")));
        for (int r = 0; r < n; ++r) {
            // Parameters are named by the row within this statement and the column, as the markers
            // above were. Each row must hold a value for every column.
            const QVector<QVariant> &row = rows.rows.at(start + r);
            for (int c = 0; c < columns; ++c)
                query.setParam(QStringLiteral("v%1_%2").arg(r).arg(c), row.at(c));
        }
        expectChanged(query, n);
    }
}

} // namespace vorbel::rowsql
