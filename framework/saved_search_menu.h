#pragma once
// The saved searches of the query-condition dialog, behind one button "常用查询(&M)" of the
// dialog's side column. Its menu offers the saved names ("上次的查询" first, when there is
// one) and loads the one chosen; then "保存当前查询" (under a name the user gives, asking
// before it replaces one), "改名" and "删除", each with the saved names. The dialog hands it
// the search composed and takes the search chosen; the menu keeps them in a SavedSearchStore.
//
// A store that cannot be read (a database without table querysave) leaves the button
// disabled, its tool tip saying why. User-interface thread only.

#include "framework/saved_search_store.h"

#include <QPushButton>
#include <functional>
#include <memory>
#include <optional>

class QMenu;

namespace vorbel {

class SavedSearchMenu : public QPushButton {
    Q_OBJECT
public:
    explicit SavedSearchMenu(QWidget *parent = nullptr);
    ~SavedSearchMenu() override;

    // The search composed, to be saved; none (after telling the user why) when there is
    // nothing complete to save.
    std::function<std::optional<SavedSearch>()> composed;
    // Loads a chosen search; `caption` is the name it was chosen by.
    std::function<void(const SavedSearch &search, const QString &caption)> chosen;

    // Works on `store` from now on and reads its names; a failing read disables the button.
    void open(std::unique_ptr<SavedSearchStore> store);
    // The store while it could be read; nullptr otherwise.
    SavedSearchStore *store() const { return m_available ? m_store.get() : nullptr; }
    bool hasLast() const { return m_hasLast; }
    QStringList names() const { return m_names; }
    // Loads the search kept under `name` (SavedSearchStore::kLastName: the last search), as
    // if chosen in the menu; false when there is none.
    bool choose(const QString &name);
    // Reads the names again.
    void refresh();

    // "保存当前查询", "改名" and "删除", as the menu runs them.
    void saveComposed();
    void renameSaved(const QString &name);
    void deleteSaved(const QString &name);

    QMenu *menuSaved = nullptr;

private:
    QMenu *m_renameMenu = nullptr;
    QMenu *m_deleteMenu = nullptr;
    void buildMenu();
    // The name the user types into a small dialog; none when cancelled.
    std::optional<QString> askName(const QString &title, const QString &label, const QString &proposed);

    std::unique_ptr<SavedSearchStore> m_store;
    bool m_available = false;
    bool m_hasLast = false;
    QStringList m_names;
    QString m_loaded; // the saved name loaded last, proposed when saving
};

} // namespace vorbel
