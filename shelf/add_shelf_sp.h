#pragma once
// The add-goods dialog "增加商品": the user searches the goods that are not yet on a shelf with a
// condition from the query-condition dialog, selects any number of them and adds them to the
// shelf through the shelf register of the shelf–goods window it was opened from; goods already
// on the shelf are skipped. Every "增加&A" is one register operation: its own server
// transaction, with nothing left behind when it fails.
//
// The dialog keeps a guarded reference to the register (which lives as long as its window):
// when the host frees the window while the dialog is open, every step that needs the register
// reports "货架－商品对照窗口已关闭" and the dialog closes. Runs on the user-interface thread
// only.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace plat {
class DataList;
class DataSource;
class DbGrid;
} // namespace plat

namespace vorbel {

class ListStatus;
class ShelfRegister;

class TfrmAddShelfSp : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAddShelfSp(ShelfRegister *shelves, QWidget *parent = nullptr);
    ~TfrmAddShelfSp() override;

    // The shelf the dialog works for: set by the caller before the dialog is shown (it fills
    // the shelf-code box), and again from the box by "增加&A".
    QString TargetShelfCode;
    // Whether the user may add goods: "粘贴" and "导入…" need it (the caller sets it).
    bool AddRight = false;

    // The register while its window lives; nullptr once the window was freed.
    ShelfRegister *shelfRegister() const { return m_register; }

    // "增加&A" after its confirmation: adds the goods of `selected` (the grid's selection as
    // read, selectedRowsInOrder), in that order, to TargetShelfCode. False (after its error
    // box) when the add failed.
    bool addSelected(const QList<int> &selected);
    // The goods of `selected` (rows of the grid), as the confirmation lists them under its
    // question: their number (after "select all", of the whole result), then code and name of
    // each of the first eight.
    QString SelectedGoodsList(const QList<int> &selected) const;

    QLabel *lblShelfCode = nullptr;
    QLineEdit *edtShelfCode = nullptr;
    QPushButton *btnSelDept = nullptr; // the shelf picker
    plat::DbGrid *DBGridEh1 = nullptr;
    QPushButton *dxButton3 = nullptr; // 查询&Q
    QPushButton *dxButton1 = nullptr; // 增加&A
    QPushButton *dxButton2 = nullptr; // 取消&C
    // "上次的查询(&R)": the query-condition dialog opens with the search this user ran last
    // (kept per user, SavedSearchStore); enabled while there is one.
    QPushButton *btnLastSearch = nullptr;
    QPushButton *btnPaste = nullptr;  // 粘贴: a goods list from the clipboard (also Ctrl+V in the grid)
    QPushButton *btnImport = nullptr; // 导入…: a goods list from a workbook or text file
    QPushButton *btnExport = nullptr; // 输出&E: the goods found, to a workbook or .csv file
    plat::DataList *Query1 = nullptr;
    plat::DataSource *DataSource1 = nullptr;
    ListStatus *GoodsCounts = nullptr; // goods found and selected, below the grid

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Every way out keeps the grid's layout for the next opening.
    void done(int result) override;

private:
    void buildWindow();
    // "Select all" over a result not read to its end: the selection is the whole result.
    bool wholeResultSelected() const;
    // The register while it lives; otherwise reports that the window was closed, closes the
    // dialog and returns nullptr.
    ShelfRegister *liveRegister();

    void FormShow();
    void edtShelfCodeChange();
    void edtShelfCodeExit();
    void btnSelDeptClick();
    void dxButton3Click();
    // The search of "查询&Q"; `startWith`: the saved search the condition dialog opens with.
    void search(const std::optional<QString> &startWith);
    void offerLastSearch();
    void Query1AfterOpen();
    void dxButton1Click();
    void dxButton2Click();

    QPointer<ShelfRegister> m_register;
    quint64 m_searches = 0; // searches opened, so that a late count finds its own
    int m_foundCount = -1;  // the goods found, as the caption shows them (-1: not counted yet)
};

} // namespace vorbel
