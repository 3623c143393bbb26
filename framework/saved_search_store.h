#pragma once
// Where the saved searches of the query-condition dialog are kept: table querysave of the
// chain's database, per user and item key, so that every workstation of a user offers the
// same ones. Each row is one search under its name (SaveName), the search as text
// (saved_search.h). The search that "执行&E" ran last is kept under the empty name and offered
// as "上次的查询".
//
// Statements go over LibraryConnection, each change in a server transaction of its own; every
// value is bound by name. Errors are raised as plat::Error with a message for the user. No
// window. User-interface thread only.

#include "framework/saved_search.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace vorbel {

class SavedSearchStore {
public:
    // The name under which the last search is kept, and the name it is offered under.
    static const QString kLastName;
    static const QString kLastCaption; // "上次的查询"
    // The most bytes (GBK) a name takes: the width of querysave.SaveName.
    static constexpr int kNameWidth = 50;

    SavedSearchStore(QString userCode, QString itemKey);

    QString userCode() const { return m_user; }
    QString itemKey() const { return m_item; }

    // The names saved by the user for the item key, in order; the last search is not among
    // them (hasLast tells, and so does `last` in the same read).
    QStringList names(bool *last = nullptr) const;
    bool hasLast() const;
    // The search saved under `name` (kLastName: the last search); none when there is no such
    // row. A row whose text is no search raises "查询“x”无法读取".
    std::optional<SavedSearch> load(const QString &name) const;
    bool exists(const QString &name) const;

    // Keeps `search` under `name`, replacing what was kept under it.
    void save(const QString &name, const SavedSearch &search);
    // Keeps the last search.
    void saveLast(const SavedSearch &search) { save(kLastName, search); }
    // Renames a saved search; a name in use raises "已有名为“x”的查询", a name gone raises
    // "查询“x”已不存在".
    void rename(const QString &from, const QString &to);
    // Deletes a saved search (nothing when it is gone already).
    void remove(const QString &name);

    // A name the user may give: trimmed, not empty, not longer than the column, not the
    // caption of the last search. Raises with the reason otherwise; returns the name trimmed.
    static QString checkedName(const QString &name);

private:
    QString m_user;
    QString m_item;
};

} // namespace vorbel
