#pragma once
// The statement of the select-grid tool. Pure text: no widget, no connection.

#include <QString>
#include <QStringList>

namespace brenlo {

// A name of ASCII letters, digits and "_", not starting with a digit.
bool IsPlainIdentifier(const QString &name);

struct SelectStatement {
    QString text;       // "select <fields joined by ,> from <tablePart>"
    QStringList fields; // in the order listed
    QString error;      // why the field list was refused; empty when the statement is good
    bool ok() const { return error.isEmpty(); }
};

// The field list is field names joined by "|"; every one must be a plain identifier, so that
// the list cannot change what the statement does. The table part is the calling library's own
// text (a table, optionally WHERE and ORDER BY) and is used as given.
SelectStatement BuildSelectStatement(const QString &tablePart, const QString &fieldList);

} // namespace brenlo
