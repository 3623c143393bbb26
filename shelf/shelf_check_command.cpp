// "盘点货架…": the shelf check of the window's current shelf, offered to go on where this user
// paused it.

#include "shelf_commands.h"

#include "check_resume_dialog.h"
#include "shelf_check_dialog.h"
#include "shelf_register.h"
#include "sp_shelf_assign.h"

#include "common/failure_report.h"
#include "common/message_boxes.h"
#include "platform/data_list.h"

namespace vorbel::commands {
namespace {
const QString kFailed = QStringLiteral("操作失败！");
} // namespace

void CheckShelf(TfrmSpShelfAssign &window)
{
    if (window.QueryShelf->isEmpty())
        return;
    ShelfRegister *shelves = window.shelfRegister();
    const QString shelf = shelves->currentShelfCode();
    TfrmShelfCheck dialog(shelves, window.grant(), window.userCode());
    // A saved check only leads to a question. `started` stays false when the user chooses to begin
    // anew, and the branch for a new check below then runs.
    std::optional<SavedCheck> saved = dialog.store().load(shelf);
    bool started = false;
    if (saved) {
        TfrmCheckResume choice(*saved);
        choice.exec();
        switch (choice.choice()) {
        case TfrmCheckResume::Choice::Resume:
            // Two failures are kept apart: false from RunOperation means the operation itself
            // failed, while `started` still false after it means that the shelf no longer exists.
            if (!RunOperation([&] { started = dialog.resume(*saved); }, kFailed))
                return;
            if (!started) {
                InfoBox(QStringLiteral("货架%1已被删除，上次的盘点已作废。").arg(shelf));
                // The register is read again so that its list stops offering the deleted shelf.
                shelves->reread();
                return;
            }
            break;
        case TfrmCheckResume::Choice::Anew: break;
        case TfrmCheckResume::Choice::Cancel: return;
        }
    }
    if (!started) {
        if (!RunOperation([&] { started = dialog.startNew(shelf); }, kFailed))
            return;
        if (!started) {
            InfoBox(QStringLiteral("货架%1已被删除！").arg(shelf));
            shelves->reread();
            return;
        }
    }
    // Reached only with a check running in the dialog, either resumed or new.
    dialog.exec();
}


} // namespace vorbel::commands
