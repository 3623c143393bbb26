#pragma once
// A field of a data list: what it holds and how a value is made fit for it, as read from the
// database and as set by code or typed by a user.

#include <QString>
#include <QVariant>
#include <QVector>

namespace plat {

enum class FieldKind { Text, Number };

struct FieldDef {
    QString name;
    FieldKind kind = FieldKind::Text;
    // Text: the most bytes a value takes in the database's code page (0: no limit), as the
    // column is sized; longer values set are cut on a whole character (code_page_width.h).
    int width = 0;
    // Fixed-width text (a CHAR column): values are read without their trailing blank padding.
    bool fixedWidth = false;
    // Never written back. Read from the result when the statement has a column of that name
    // (a looked-up column joined in), else filled by the calculated-fields handler; the handler
    // also fills appended rows and rows whose stored values changed.
    bool calculated = false;
    // Number fields: how displayText shows values (see formatNumber); empty: plain number.
    QString displayFormat;

    // A value set by code or typed: a number field takes numbers or text that reads as one
    // ("" gives null), else plat::Error; text is kept as typed (a name of one blank is a name)
    // and cut to the width.
    QVariant fromInput(const QVariant &value) const;
    // A value as the database gave it: mostly kept as it is, without copy or conversion; a
    // fixed-width text without its padding. The width cuts what is set, not what is read.
    QVariant fromResult(QVariant &&value) const;
    // Whether fromResult keeps `value` exactly as it is.
    bool keepsAsRead(const QVariant &value) const;
};

// Whether a value is held as a number (of any of the types a driver gives numbers in).
bool isNumberValue(const QVariant &value);
// Equal values, null equal only to null.
bool sameValue(const QVariant &a, const QVariant &b);

// The field named so among `fields`, blind to case; -1 when none.
int indexOfField(const QVector<FieldDef> &fields, const QString &name);
// The same, raising plat::Error "Field 'x' not found" when none.
int requireField(const QVector<FieldDef> &fields, const QString &name);

} // namespace plat
