#pragma once
// Statements over whole rows and lists of goods codes, for the register's operations: read
// rows with every stored column, write them back as they were, and run one statement for a
// list of codes of any length at the cost of one statement where the server splits a list
// parameter (server_kind.h), else one per chunk of codes. Every value is bound by name.

#include "undo_history.h"

#include "platform/database.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

namespace vorbel::rowsql {

using Params = QList<QPair<QString, QVariant>>;

// The most codes bound one by one in one statement: below the 2,100 parameters a statement
// may have on SQL Server.
constexpr int kCodeChunk = 1000;

// Every column of the rows `statement` selects, as read.
StoredRows read(plat::Query &query, const QString &statement, const Params &params = {});

// Runs `statement`, in which "%1" stands for the list of `codes` (as in "InCode in (%1)"):
// once for the whole list where the server splits a list parameter, else once per chunk of at
// most kCodeChunk codes. `params` are its other parameters; `run` opens or executes the query
// prepared for `count` codes. Nothing is sent for an empty list.
void forCodes(plat::Query &query, const QString &statement, const QStringList &codes, const Params &params,
              const std::function<void(plat::Query &query, int count)> &run);

// The rows a select over a list of codes gives (as forCodes runs it), every chunk's rows
// together, with every stored column.
StoredRows readCodes(plat::Query &query, const QString &statement, const QStringList &codes, const Params &params);

// Deletes the rows of `table` that `condition` names and returns them as they were stored,
// every column. With `codes`, "%1" in the condition stands for their list, as forCodes runs it.
// Where the server tells what a delete removed (deleteReturning), the delete is the one
// statement; elsewhere the rows are read first and the delete must remove as many, else
// plat::Error with recordChangedMessage().
StoredRows remove(plat::Query &query, const QString &table, const QString &condition, const Params &params,
                  const QStringList *codes = nullptr);

// Writes the rows into `table` with every column they have, as many rows a statement as the
// server takes. A statement that writes another number of rows than it names raises
// plat::Error; a column name that is no plain identifier raises before anything is sent.
void insert(plat::Query &query, const QString &table, const StoredRows &rows);

// Executes the prepared query and raises unless it changed exactly `expected` rows.
void expectChanged(plat::Query &query, int expected);

} // namespace vorbel::rowsql
