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
//
// The few ways servers differ in reading a value are the Dialect (server_kind.h lists which
// server needs which); the default writes values as the embedded database reads them.

#include <QString>
#include <QStringList>

namespace plat::sql {

struct Dialect {
    bool unicodeLiterals = false;      // a value with characters outside ASCII is written N'...'
    bool bracketIsLikePattern = false; // a "[" in the value of a LIKE is written "[[]"
    bool backslashEscapesLike = false; // a "\" in the value of a LIKE is written "\\"
};

struct PreparedText {
    QString text;           // what the server receives
    QStringList parameters; // parameter name per marker, in order, as written
};

PreparedText prepare(const QString &statement, const Dialect &dialect = {});

} // namespace plat::sql
