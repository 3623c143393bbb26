/*
 * Converts the dialog's conditions into a search that can be stored, and back. fromConditions
 * reduces each condition to the user's choices, toText and fromText carry them through JSON, and
 * restore rebuilds full conditions over the current catalogue. Rebuilding goes through the
 * functions of query_rules, so operators and values are tested again by today's item kinds. What
 * fails is reported in problems and left out, while the rest is kept.
 */
#include "saved_search.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vorbel {
namespace {

// Items are matched by exact name and the first one wins when names repeat; -1 means the name is
// gone.
int itemIndex(const QList<QueryItem> &catalogue, const QString &name)
{
    for (int i = 0; i < catalogue.size(); ++i)
        if (catalogue.at(i).itemName == name)
            return i;
    return -1;
}

// A shown value between double quotes gives the text typed inside them.
QString unquoted(const QString &shown)
{
    // Removes just the outer pair, so quotes typed inside the value survive. A lone quote
    // character is returned unchanged.
    if (shown.size() >= 2 && shown.startsWith(QLatin1Char('"')) && shown.endsWith(QLatin1Char('"')))
        return shown.mid(1, shown.size() - 2);
    return shown;
}

// Kinds whose value is typed and tested by AcceptValue. Other belongs neither here nor to isFixed.
bool takesAValue(ValueKind kind)
{
    return kind == ValueKind::Character || kind == ValueKind::Date || kind == ValueKind::Number;
}

bool isFixed(ValueKind kind)
{
    return kind == ValueKind::Posted || kind == ValueKind::Unposted || kind == ValueKind::All;
}

} // namespace

SavedSearch SavedSearch::fromConditions(const QList<Condition> &conditions, const QList<QueryItem> &catalogue,
                                        const QString &sortItem, bool descending)
{
    SavedSearch search;
    search.sortItem = sortItem;
    search.descending = descending;
    for (const Condition &c : conditions) {
        if (c.shownItem.isEmpty())
            continue; // no item: no part of the search
        SavedCondition saved;
        saved.item = c.shownItem;
        saved.op = c.shownOperator;
        saved.connector = c.shownConnector;
        // The catalogue row is asked first because the type letter may be empty: restore clears it
        // on the last condition, and going by the letter would then lose that condition's value.
        const ValueKind kind = c.itemPosition >= 0 && c.itemPosition < catalogue.size()
            ? FieldTypeKind(catalogue.at(c.itemPosition).fieldType)
            : FieldTypeKind(c.typeLetter);
        // Fixed values are not stored, since restore sets them anew from the kind. A number is
        // shown without quotes, so there is nothing to strip.
        if (takesAValue(kind) && !c.shownValue.isEmpty())
            saved.value = kind == ValueKind::Number ? c.shownValue : unquoted(c.shownValue);
        search.conditions << saved;
    }
    return search;
}

SavedSearch::Restored SavedSearch::restore(const QList<QueryItem> &catalogue) const
{
    Restored out;
    for (const SavedCondition &saved : conditions) {
        const int position = itemIndex(catalogue, saved.item);
        if (position < 0) {
            out.problems << QStringLiteral("查询项目“%1”已不存在").arg(saved.item);
            // A condition that is left out takes its own connector with it: A 并且 B 或者 C without B
            // becomes A 并且 C.
            continue;
        }
        const QueryItem &item = catalogue.at(position);
        const ValueKind kind = FieldTypeKind(item.fieldType);
        Condition c = ConditionOfItem(item, position);
        if (!saved.op.isEmpty()) {
            // The item's kind may have changed since saving; an item that is now a number no
            // longer accepts 含有, for example.
            if (!OperatorsForKind(kind).contains(saved.op)) {
                out.problems << QStringLiteral("“%1”已不能用运算符“%2”").arg(saved.item, saved.op);
                continue;
            }
            // Both operator forms must be set before the value steps: AcceptValue chooses its
            // pattern by the shown one, and ApplyFixedValue may replace the SQL one.
            c.shownOperator = saved.op;
            c.sqlOperator = OperatorToSql(saved.op);
            if (isFixed(kind))
                ApplyFixedValue(c, kind);
        }
        // A condition saved without a value is restored without one and is not a problem.
        if (saved.value) {
            // The value is tested again by the item's kind as it is now.
            const ValueCheck check = takesAValue(kind) && !saved.op.isEmpty() ? AcceptValue(c, *saved.value)
                                                                              : ValueCheck::passedOver();
            if (check.outcome != ValueCheck::Outcome::Accepted) {
                // The message is empty when the value was passed over, as for a kind that takes
                // none or a missing operator; then the line gives no reason.
                out.problems << (check.message.isEmpty()
                                     ? QStringLiteral("“%1”的值“%2”已不适合该项目").arg(saved.item, *saved.value)
                                     : QStringLiteral("“%1”的值“%2”已不适合该项目：%3").arg(saved.item, *saved.value, check.message));
                continue;
            }
        }
        c.shownConnector = saved.connector;
        c.sqlConnector = ConnectorToSql(saved.connector);
        out.conditions << c;
    }
    if (!out.conditions.isEmpty()) {
        // The list is ended, as "结束" ends it: the last condition has no connector.
        Condition &last = out.conditions.last();
        // Whichever condition ends up last may still carry a connector, because its successor was
        // left out or it was saved with one. Left in place, And or Or would end the SQL with
        // nothing to join.
        last.shownConnector.clear();
        last.sqlConnector.clear();
        // Without its letter the condition counts as Other, so AcceptValue no longer changes it.
        last.typeLetter.clear();
    }
    if (!sortItem.isEmpty()) {
        out.sortIndex = itemIndex(catalogue, sortItem);
        if (out.sortIndex < 0)
            out.problems << QStringLiteral("排序项目“%1”已不存在").arg(sortItem);
    }
    return out;
}

QString SavedSearch::toText() const
{
    QJsonArray list;
    for (const SavedCondition &c : conditions) {
        QJsonObject o{{QStringLiteral("item"), c.item}, {QStringLiteral("operator"), c.op},
                      {QStringLiteral("connector"), c.connector}};
        // The key is omitted when there is no value, which lets fromText tell "none" from an empty
        // text.
        if (c.value)
            o.insert(QStringLiteral("value"), *c.value);
        list.append(o);
    }
    const QJsonObject root{{QStringLiteral("conditions"), list},
                           {QStringLiteral("sort"), sortItem},
                           {QStringLiteral("descending"), descending}};
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

std::optional<SavedSearch> SavedSearch::fromText(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject root = doc.object();
    // A missing key fails this test too, so any other JSON object is refused.
    if (!root.value(QStringLiteral("conditions")).isArray())
        return std::nullopt;
    SavedSearch search;
    for (const QJsonValue &v : root.value(QStringLiteral("conditions")).toArray()) {
        // One malformed entry refuses the whole text instead of loading a shortened search.
        if (!v.isObject())
            return std::nullopt;
        const QJsonObject o = v.toObject();
        SavedCondition c;
        // A missing or non-text field reads as empty; restore then reports an unknown item.
        c.item = o.value(QStringLiteral("item")).toString();
        c.op = o.value(QStringLiteral("operator")).toString();
        c.connector = o.value(QStringLiteral("connector")).toString();
        if (o.value(QStringLiteral("value")).isString())
            c.value = o.value(QStringLiteral("value")).toString();
        search.conditions << c;
    }
    // Sort and direction are optional: when absent they mean no sort item and ascending.
    search.sortItem = root.value(QStringLiteral("sort")).toString();
    search.descending = root.value(QStringLiteral("descending")).toBool();
    return search;
}

} // namespace vorbel
