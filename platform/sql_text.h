#pragma once
// How statement texts are made ready for the server.
//
// Statements write string values between double quotes ("ab"), as the chain's server was set
// up to read them. Every current server (SQL Server with QUOTED_IDENTIFIER on, which its ODBC
// driver switches on; SQLite) reads double quotes as identifiers instead, so the text is
// translated once, here: a double-quoted value becomes a single-quoted string literal (a
// doubled double quote inside it stands for one, a single quote inside it is doubled).
// Single-quoted strings, comments (-- and /* */) and bracketed names stay as they are.
//
// Named parameters (a colon and a name) become positional markers; names are compared without
// regard to case and one name may stand several times.

#include <QString>
#include <QStringList>

namespace plat::sql {

struct PreparedText {
    QString text;           // what the server receives
    QStringList parameters; // parameter name per marker, in order, as written
};

PreparedText prepare(const QString &statement);

} // namespace plat::sql
