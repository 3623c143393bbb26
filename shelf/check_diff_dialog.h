#pragma once
// The differences of a finished shelf check, and what to do about them: take the missing goods
// off the shelf (the delete right), put the goods found out of place onto it and, where the
// user ticks it, off the other shelves that hold them (the add right). Every goods is a row
// the user can untick; an option the user has no right for is shown disabled with the reason.
// "执行&E" writes the ticked changes in one register operation; when another workstation
// changed the shelf meanwhile nothing is written, the check is read anew against the shelf
// as it is and the dialog closes so the user sees it.

#include "host_link/grant.h"
#include "shelf_register.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vorbel {

class ShelfCheck;

class TfrmCheckDiff : public QDialog {
    Q_OBJECT
public:
    enum class Outcome { Cancelled, Fixed, Reloaded };
    // The columns of the tree.
    enum Column { ColCode, ColName, ColBarcode, ColShelves, ColMove };

    TfrmCheckDiff(ShelfCheck *check, ShelfRegister *shelves, const GrantCopy &grant, QWidget *parent = nullptr);

    Outcome outcome() const { return m_outcome; }
    // The changes that the ticks ask for.
    ShelfCheckFix plan() const;

    QTreeWidget *treeDiff = nullptr;
    QTreeWidgetItem *itemRemove = nullptr;  // the missing goods
    QTreeWidgetItem *itemAdd = nullptr;     // the goods found out of place
    QTreeWidgetItem *itemUnknown = nullptr; // codes of no goods: shown, never written
    QLabel *lblSummary = nullptr;
    QPushButton *btnExecute = nullptr; // 执行&E
    QPushButton *btnCancel = nullptr;  // 取消&C

private:
    void build();
    void updateSummary();
    void btnExecuteClick();

    ShelfCheck *m_check;
    ShelfRegister *m_register;
    GrantCopy m_grant;
    Outcome m_outcome = Outcome::Cancelled;
};

} // namespace vorbel
