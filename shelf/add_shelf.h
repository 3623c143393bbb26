#pragma once
// The shelf editor "增加货架" / "修改货架": a modal dialog whose boxes are bound to the current
// row of the shelves list of the shelf–goods window it was opened from. Saving applies that
// list's pending changes to table shelf inside one server transaction.
//
// The dialog keeps a guarded reference to its window: when the host frees the window while the
// dialog is open, every step that needs the window's lists reports "货架－商品对照窗口已关闭"
// and the dialog closes. Runs on the user-interface thread only.

#include "platform/database.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;

namespace plat {
class DbComboBox;
class DbEdit;
} // namespace plat

namespace vorbel {

class TfrmSpShelfAssign;

class TfrmAddShelf : public QDialog {
    Q_OBJECT
public:
    // Binds the boxes to `window`'s shelves list and fills the person box (FillUserList); a
    // failing read is shown by the application object's general error report. The dialog has
    // no owner unless `parent` is given.
    explicit TfrmAddShelf(TfrmSpShelfAssign *window, QWidget *parent = nullptr);
    ~TfrmAddShelf() override;

    // Set before the dialog is shown: 1 adds a shelf, 2 edits the window's current shelf.
    int ShelfEditorMode = 1;

    TfrmSpShelfAssign *shelfWindow() const { return m_window; }

    QLabel *lblShelfCode = nullptr;
    QLabel *lblShelfName = nullptr;
    QLabel *lblShelfType = nullptr;
    QLabel *lblShelfSpecs = nullptr;
    QLabel *lblGrpNo = nullptr;
    QLabel *lblFzpep = nullptr;
    QLabel *lblRemark = nullptr;
    plat::DbEdit *edtShelfCode = nullptr;
    plat::DbEdit *edtShelfName = nullptr;
    plat::DbEdit *edtShelfType = nullptr;
    plat::DbEdit *edtShelfSpecs = nullptr;
    plat::DbEdit *edtGrpNo = nullptr;
    QPushButton *btnSelDept = nullptr;
    plat::DbComboBox *edtFzpep = nullptr;
    plat::DbEdit *edtRemark = nullptr;
    QPushButton *dxButton1 = nullptr; // 确定
    QPushButton *dxButton2 = nullptr; // 取消

    // The close box and Esc: the same as "取消".
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildWindow();
    // The window while it lives; otherwise reports that it was closed, closes the dialog and
    // returns nullptr. `later`: close once the current event is done (while being shown).
    TfrmSpShelfAssign *liveWindow(bool later = false);

    void FormCreate();
    void FormShow();
    void edtShelfCodeChange();
    void edtShelfCodeExit();
    void btnSelDeptClick();
    void dxButton1Click();
    void dxButton2Click();

    QPointer<TfrmSpShelfAssign> m_window;
    plat::Query qryTemp;
};

} // namespace vorbel
