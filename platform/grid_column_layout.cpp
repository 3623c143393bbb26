/*
 * Turns a grid's column layout into compact JSON text and back, and finds columns by field.
 * Reading uses the same search to keep a field from entering the layout twice.
 */
#include "grid_column_layout.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace plat {
namespace {

const QString kField = QStringLiteral("field");
const QString kWidth = QStringLiteral("width");
const QString kHidden = QStringLiteral("hidden");
const QString kSort = QStringLiteral("sort");
const QString kAscending = QStringLiteral("asc");
const QString kDescending = QStringLiteral("desc");

} // namespace

// The pointer leads into `columns` and holds only until that list changes.
const GridColumnLayout::Column *GridColumnLayout::find(const QString &field) const
{
    for (const Column &c : columns)
        if (c.field.compare(field, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

GridColumnLayout::Column *GridColumnLayout::find(const QString &field)
{
    // Dropping const is allowed because this object is itself not const.
    return const_cast<Column *>(std::as_const(*this).find(field));
}

QString GridColumnLayout::toText() const
{
    QJsonArray array;
    for (const Column &c : columns) {
        QJsonObject o{{kField, c.field}, {kWidth, c.width}, {kHidden, c.hidden}};
        // The sort is written with its column, so a `sortField` that names no column of the list
        // is not in the text.
        if (!sortField.isEmpty() && c.field.compare(sortField, Qt::CaseInsensitive) == 0)
            o.insert(kSort, sortDescending ? kDescending : kAscending);
        array.append(o);
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

GridColumnLayout GridColumnLayout::fromText(const QString &text)
{
    GridColumnLayout layout;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    // Broken JSON gives a null document, which is no array either.
    if (!document.isArray())
        return layout;
    for (const QJsonValue &value : document.array()) {
        const QJsonObject o = value.toObject();
        Column c;
        c.field = o.value(kField).toString();
        // An entry that is no object reads as an empty one and is dropped here too. Of two entries
        // for one field, the first stays.
        if (c.field.isEmpty() || layout.find(c.field))
            continue;
        const int width = o.value(kWidth).toInt(0);
        // 5 becomes 8 and 5000 becomes 2000; zero, a negative or a missing width becomes 0.
        c.width = width > 0 ? qBound(8, width, 2000) : 0;
        c.hidden = o.value(kHidden).toBool(false);
        const QString sort = o.value(kSort).toString();
        // The first column with a valid sort wins; later ones keep their place but not their sort.
        if (layout.sortField.isEmpty() && (sort == kAscending || sort == kDescending)) {
            layout.sortField = c.field;
            layout.sortDescending = sort == kDescending;
        }
        layout.columns << c;
    }
    return layout;
}

} // namespace plat
