#pragma once
// A composed search of the query-condition dialog, kept under a name: each condition as the
// user chose it (the item by its name, the operator and connector as listed, the value as
// typed), the sort item and the direction. It is kept as the user's choices, not as SQL text,
// so that it is built again over the items that table querycs configures when it is used:
// an item that is gone, or a value that no longer fits its item's kind, is told and left out,
// and the rest is loaded. Pure values and text, no window, no database.

#include "framework/query_rules.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vorbel {

struct SavedCondition {
    QString item;                 // ItemName
    QString op;                   // the operator as listed; empty when none was chosen
    std::optional<QString> value; // as typed; none when no value was accepted
    QString connector;            // "并且", "或者" or empty

    bool operator==(const SavedCondition &) const = default;
};

struct SavedSearch {
    QList<SavedCondition> conditions;
    QString sortItem; // ItemName of the sort item; empty for none
    bool descending = false;

    bool operator==(const SavedSearch &) const = default;

    // The search that the dialog's conditions make (in the order of the condition list; a
    // condition without an item, such as the empty one, adds nothing). Values are taken back
    // from what each condition shows, by its item's kind in `catalogue`.
    static SavedSearch fromConditions(const QList<Condition> &conditions, const QList<QueryItem> &catalogue,
                                      const QString &sortItem, bool descending);

    // The conditions again over `catalogue` as it is now, each made as the dialog makes it
    // (item, operator, value, connector), the last one ended. What cannot be made again is
    // left out and told in `problems`, one line each, in the user's words.
    struct Restored {
        QList<Condition> conditions;
        int sortIndex = -1; // the sort item's position in the catalogue; -1 when none or gone
        QStringList problems;
    };
    Restored restore(const QList<QueryItem> &catalogue) const;

    // As kept in the store: a JSON object. fromText gives nothing for a text that is not one.
    QString toText() const;
    static std::optional<SavedSearch> fromText(const QString &text);
};

} // namespace vorbel
