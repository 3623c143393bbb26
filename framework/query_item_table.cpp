/*
 * Runs the caller's query for one item key and copies its rows into a list of QueryItem values,
 * leaving the query open for its owner to close.
 */
#include "query_item_table.h"

#include "host_link/library_connection.h"

namespace vorbel {

QList<QueryItem> QueryItemTable::read(plat::Query &query, const QString &itemKey)
{
    PrepareQuery(query, QStringLiteral("select * from querycs where Item=:Item order by ItemIndex "));
    query.setParam(QStringLiteral("Item"), itemKey);
    query.open();
    // Being local, the list is lost if a later read throws, so the caller never receives part of a
    // catalogue.
    QList<QueryItem> items;
    // A key without rows skips the loop and yields an empty list, not an error.
    for (query.first(); !query.eof(); query.next()) {
        QueryItem item;
        item.itemName = query.field(QStringLiteral("ItemName")).asString();
        item.defValue = query.field(QStringLiteral("DefValue")).asString();
        item.fieldName = query.field(QStringLiteral("FieldName")).asString();
        item.fieldType = query.field(QStringLiteral("Fieldtype")).asString();
        item.expr1 = query.field(QStringLiteral("Expr1")).asString();
        item.expr2 = query.field(QStringLiteral("Expr2")).asString();
        item.expr3 = query.field(QStringLiteral("Expr3")).asString();
        item.mark = query.field(QStringLiteral("Mark")).asString();
        items.append(item);
    }
    return items;
}

} // namespace vorbel
