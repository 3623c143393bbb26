/*
 * Fills a button's drop-down menu with the names a SavedSearchStore returns and carries out what
 * the user picks there. open() takes the store over and calls refresh(), which reads the names and
 * has buildMenu() turn them into entries. A chosen entry passes through choose() to the chosen
 * callback; saving goes the other way, taking a search from the composed callback. The actions
 * begin by asking store(), which is null while the names could not be read, so they stop there.
 * m_loaded links them: it is the name proposed at the next saving.
 */
#include "saved_search_menu.h"

#include "common/failure_report.h"
#include "common/message_boxes.h"
#include "platform/code_page_width.h"
#include "platform/error.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>

namespace vorbel {
namespace {

// A store step, shown as any failed action is; false then.
bool run(const std::function<void()> &step)
{
    return RunOperation(step, QStringLiteral("操作失败！"));
}

QString captionOf(const QString &name)
{
    // The last search is kept under the empty name, which would show as a blank entry or as empty
    // quotes in a message.
    return name.isEmpty() ? SavedSearchStore::kLastCaption : name;
}

} // namespace

SavedSearchMenu::SavedSearchMenu(QWidget *parent) : QPushButton(QStringLiteral("常用查询(&M)"), parent)
{
    setObjectName(QStringLiteral("btnSavedSearches"));
    setAutoDefault(false);
    menuSaved = new QMenu(this);
    menuSaved->setObjectName(QStringLiteral("menuSavedSearches"));
    setMenu(menuSaved);
    m_renameMenu = new QMenu(QStringLiteral("改名(&R)"), menuSaved);
    m_renameMenu->setObjectName(QStringLiteral("menuRenameSearch"));
    m_deleteMenu = new QMenu(QStringLiteral("删除(&W)"), menuSaved);
    m_deleteMenu->setObjectName(QStringLiteral("menuDeleteSearch"));
    setEnabled(false);
}

SavedSearchMenu::~SavedSearchMenu() = default;

void SavedSearchMenu::open(std::unique_ptr<SavedSearchStore> store)
{
    // The name loaded last belongs to the store being replaced, so it is dropped with it and not
    // proposed for the new one.
    m_store = std::move(store);
    m_loaded.clear();
    refresh();
}

void SavedSearchMenu::refresh()
{
    try {
        // Asks m_store directly and not store(): after a failed read store() is null, and this
        // read is what makes the button usable again. open() must have supplied a store before.
        m_names = m_store->names(&m_hasLast);
        m_available = true;
        setToolTip(QString());
    } catch (...) {
        // An old database without the table: the dialog works on without saved searches.
        m_available = false;
        m_hasLast = false;
        m_names.clear();
        setToolTip(QStringLiteral("常用查询不可用：") + plat::messageOf(std::current_exception()));
    }
    setEnabled(m_available);
    buildMenu();
}

void SavedSearchMenu::buildMenu()
{
    // The menu is cleared of its entries; the two sub-menus are the same ones, filled anew.
    // Every entry acts once the menu's own step is over (queued), since acting may build the
    // menu anew.
    menuSaved->clear();
    // With a last search and the names A and B the entries are "", A and B, the first shown under
    // its caption. m_names itself stays without the empty name, since the two sub-menus are filled
    // from it.
    QStringList offered = m_names;
    if (m_hasLast)
        offered.prepend(SavedSearchStore::kLastName);
    // Each entry holds its own copy of the name, because the list walked here is gone by the time
    // the user picks.
    for (const QString &name : std::as_const(offered))
        connect(menuSaved->addAction(captionOf(name)), &QAction::triggered, this, [this, name] { choose(name); },
                Qt::QueuedConnection);
    if (!offered.isEmpty())
        menuSaved->addSeparator();
    QAction *save = menuSaved->addAction(QStringLiteral("保存当前查询(&V)..."));
    save->setObjectName(QStringLiteral("actSaveSearch"));
    connect(save, &QAction::triggered, this, &SavedSearchMenu::saveComposed, Qt::QueuedConnection);
    // Clearing the main menu took the sub-menus out of it, so they are hung in again at each
    // build.
    menuSaved->addMenu(m_renameMenu);
    menuSaved->addMenu(m_deleteMenu);
    m_renameMenu->clear();
    m_deleteMenu->clear();
    for (const QString &name : std::as_const(m_names)) {
        connect(m_renameMenu->addAction(name), &QAction::triggered, this, [this, name] { renameSaved(name); },
                Qt::QueuedConnection);
        connect(m_deleteMenu->addAction(name), &QAction::triggered, this, [this, name] { deleteSaved(name); },
                Qt::QueuedConnection);
    }
    m_renameMenu->setEnabled(!m_names.isEmpty());
    m_deleteMenu->setEnabled(!m_names.isEmpty());
}

bool SavedSearchMenu::choose(const QString &name)
{
    if (!store())
        return false;
    std::optional<SavedSearch> search;
    // Two outcomes are told apart here: a load that failed ends inside run(), while one that found
    // no row leaves `search` empty and is handled below.
    if (!run([&] { search = m_store->load(name); }))
        return false;
    if (!search) {
        // Deleted from another workstation meanwhile.
        InfoBox(QStringLiteral("查询“%1”已不存在").arg(captionOf(name)));
        refresh();
        return false;
    }
    // The last search has no name to save under, so after loading it the earlier proposal stands.
    if (!name.isEmpty())
        m_loaded = name;
    if (chosen)
        chosen(*search, captionOf(name));
    return true;
}

std::optional<QString> SavedSearchMenu::askName(const QString &title, const QString &label, const QString &proposed)
{
    QInputDialog dialog(window());
    dialog.setObjectName(QStringLiteral("dlgSearchName"));
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextValue(proposed);
    dialog.setOkButtonText(QStringLiteral("确定"));
    dialog.setCancelButtonText(QStringLiteral("取消"));
    // As many bytes as the column holds.
    if (auto *box = dialog.findChild<QLineEdit *>()) {
        // This limit counts characters: thirty Chinese characters pass it although they take sixty
        // bytes. The validator is therefore given the same width to apply to bytes.
        box->setMaxLength(SavedSearchStore::kNameWidth);
        box->setValidator(new plat::CodePageWidthValidator(SavedSearchStore::kNameWidth, box));
    }
    // The same dialog is run again after a refused name, so the user corrects the text typed and
    // does not start over.
    for (;;) {
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        try {
            return SavedSearchStore::checkedName(dialog.textValue());
        } catch (const plat::Error &e) {
            InfoBox(e.message()); // and the name is asked again
        }
    }
}

void SavedSearchMenu::saveComposed()
{
    if (!store())
        return;
    // Asked for before the name, so the user is not made to name a search that cannot be saved.
    const std::optional<SavedSearch> search = composed ? composed() : std::nullopt;
    if (!search)
        return;
    const std::optional<QString> name = askName(QStringLiteral("保存查询"), QStringLiteral("查询名称:"), m_loaded);
    if (!name)
        return;
    // Looked up beforehand because save() replaces an existing row without asking.
    bool taken = false;
    if (!run([&] { taken = m_store->exists(*name); }))
        return;
    if (taken && !ConfirmBox(QStringLiteral("已有名为“%1”的查询，替换它吗？").arg(*name)))
        return;
    if (!run([&] { m_store->save(*name, *search); }))
        return;
    // Reached after a successful save, so the next saving proposes this name and the menu lists
    // it.
    m_loaded = *name;
    refresh();
}

void SavedSearchMenu::renameSaved(const QString &name)
{
    if (!store())
        return;
    const std::optional<QString> newName = askName(QStringLiteral("查询改名"), QStringLiteral("新名称:"), name);
    // The comparison is exact: "abc" to "ABC" goes on to the store, while an unchanged name ends
    // here without a statement.
    if (!newName || *newName == name)
        return;
    const bool done = run([&] { m_store->rename(name, *newName); });
    // The proposal follows the rename; otherwise the next saving would bring the old name back as
    // a second row.
    if (done && m_loaded == name)
        m_loaded = *newName;
    refresh(); // also after a failure: another workstation may have renamed or deleted it
}

void SavedSearchMenu::deleteSaved(const QString &name)
{
    if (!store() || !ConfirmBox(QStringLiteral("确定删除查询“%1”吗？").arg(name)))
        return;
    // The removal runs first whatever m_loaded holds; the comparison after it just decides whether
    // the proposal is cleared.
    if (run([&] { m_store->remove(name); }) && m_loaded == name)
        m_loaded.clear();
    refresh();
}

} // namespace vorbel
