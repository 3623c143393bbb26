/*
 * Brings values into the form a field holds: double for numbers, QString for text, an invalid
 * QVariant for null. Input goes straight to normalised; fromResult first passes on values that
 * already have the right type and falls back to normalised for the rest. keepsAsRead repeats the
 * conditions of that short way, so the two must change together.
 */
#include "field_def.h"
#include "code_page_width.h"
#include "error.h"

namespace plat {
namespace {

// Strips only the blank character, so tabs and leading blanks stay: "AB  " gives "AB".
QString withoutPadding(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return end == text.size() ? text : text.left(end);
}

// For a number field, " 12.5 " gives 12.5, blank text gives null, and "abc" throws with the
// field's name. `read` matters only for the padding of fixed-width text.
QVariant normalised(const FieldDef &def, const QVariant &value, bool read)
{
    if (value.isNull())
        return QVariant();
    if (def.kind == FieldKind::Number) {
        if (isNumberValue(value))
            return value.toDouble();
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return QVariant();
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (!ok)
            throw Error(QStringLiteral("'%1' is not a valid number for field '%2'").arg(value.toString(), def.name));
        return d;
    }
    QString text = value.toString();
    // The server pads a fixed-width value with blanks; what a user types is kept as typed
    // until the server pads it.
    if (def.fixedWidth && read)
        text = withoutPadding(text);
    if (def.width > 0)
        text = cutToCodePageBytes(text, def.width);
    return text;
}

} // namespace

// Types not listed, such as bool, take the way through text in normalised.
bool isNumberValue(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Nulls are settled before the comparison, so a null never equals 0 or an empty text.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b;
}

QVariant FieldDef::fromInput(const QVariant &value) const
{
    return normalised(*this, value, false);
}

// False for every fixed-width text, even one without padding, since that is known only after
// looking at it.
bool FieldDef::keepsAsRead(const QVariant &value) const
{
    if (value.isNull())
        return false;
    const int type = value.typeId();
    return (kind == FieldKind::Number && type == QMetaType::Double)
        || (kind == FieldKind::Text && type == QMetaType::QString && !fixedWidth);
}

// The value may be moved from, so the caller must not use it afterwards. An integer for a number
// field misses the short way and becomes a double in normalised.
QVariant FieldDef::fromResult(QVariant &&value) const
{
    if (!value.isNull()) {
        if (kind == FieldKind::Number && value.typeId() == QMetaType::Double)
            return std::move(value);
        if (kind == FieldKind::Text && value.typeId() == QMetaType::QString) {
            if (!fixedWidth)
                return std::move(value);
            const QString text = value.toString();
            const QString trimmed = withoutPadding(text);
            if (trimmed.size() == text.size())
                return std::move(value);
            return trimmed;
        }
    }
    return normalised(*this, value, true);
}

// With duplicate names the first one wins.
int indexOfField(const QVector<FieldDef> &fields, const QString &name)
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int requireField(const QVector<FieldDef> &fields, const QString &name)
{
    const int i = indexOfField(fields, name);
    if (i < 0)
        throw Error(QStringLiteral("Field '%1' not found").arg(name));
    return i;
}

} // namespace plat
