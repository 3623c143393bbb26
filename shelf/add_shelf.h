#pragma once
// The shelf editor "增加货架" / "修改货架": a modal dialog whose boxes are bound to the shelf
// being edited in the shelf register of the shelf–goods window it was opened from. Saving is
// the register's operation: one server transaction, and nothing of a failed save left queued.
//
// The dialog keeps a guarded reference to the register (which lives as long as its window):
// when the host frees the window while the dialog is open, every step that needs the register
// reports "货架－商品对照窗口已关闭" and the dialog closes. Runs on the user-interface thread
// only.

#include <QDialog>
#include <QHash>
#include <QPointer>

class QLabel;
class QPushButton;

namespace plat {
class DbComboBox;
class DbEdit;
} // namespace plat

namespace vorbel {

class ShelfRegister;

class TfrmAddShelf : public QDialog {
    Q_OBJECT
public:
    // Binds the boxes to the register's shelves list and fills the person box (FillUserList);
    // a failing read is shown by the application object's general error report. The dialog
    // has no owner unless `parent` is given.
    explicit TfrmAddShelf(ShelfRegister *shelves, QWidget *parent = nullptr);
    ~TfrmAddShelf() override;

    // Set before the dialog is shown: 1 adds a shelf, 2 edits the window's current shelf.
    int ShelfEditorMode = 1;

    // The register while its window lives; nullptr once the window was freed.
    ShelfRegister *shelfRegister() const { return m_register; }

    QLabel *lblShelfCode = nullptr;
    QLabel *lblShelfName = nullptr;
    QLabel *lblShelfType = nullptr;
    QLabel *lblShelfSpecs = nullptr;
    QLabel *lblGrpNo = nullptr;
    QLabel *lblFzpep = nullptr;
    QLabel *lblRemark = nullptr;
    QLabel *lblGrpName = nullptr; // the department's name, beside its code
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
    // The register while it lives; otherwise reports that the window was closed, closes the
    // dialog and returns nullptr. `later`: close once the current event is done (while shown).
    ShelfRegister *liveRegister(bool later = false);

    void FormCreate();
    void FormShow();
    void edtShelfCodeChange();
    void edtShelfCodeExit();
    void btnSelDeptClick();
    void showDepartmentName();
    void dxButton1Click();
    void dxButton2Click();
    // Saves the shelf; a save refused because another workstation changed or deleted the
    // shelf shows the conflict side by side and carries out the user's choice. True once
    // saved.
    bool save();
    QHash<QString, QString> fieldCaptions() const;

    QPointer<ShelfRegister> m_register;
};

} // namespace vorbel
