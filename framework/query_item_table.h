#pragma once
// The query items of the query-condition dialog, stored in table querycs under an item key:
// the window framework's one statement. Errors pass on to the caller.

#include "framework/query_rules.h"
#include "platform/database.h"

#include <QList>
#include <QString>

namespace vorbel {

class QueryItemTable {
public:
    // The items of `itemKey` in the order of ItemIndex, every column as text, read on `query`
    // (the dialog's catalogue query, pointed at LibraryConnection here). The key is bound as a
    // value, so nothing in it changes the statement.
    static QList<QueryItem> read(plat::Query &query, const QString &itemKey);
};

} // namespace vorbel
