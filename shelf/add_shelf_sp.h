#pragma once
// The add-goods dialog "增加商品": the user searches the goods that are not yet on a shelf with a
// condition from the query-condition dialog, selects any number of them and adds them to the
// shelf through the goods list of the shelf–goods window it was opened from; goods already on
// the shelf are skipped. Every "增加&A" is its own server transaction.
//
// The dialog keeps a guarded reference to its window: when the host frees the window while the
// dialog is open, every step that needs the window's lists reports "货架－商品对照窗口已关闭"
// and the dialog closes. Runs on the user-interface thread only.

#include "platform/database.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace plat {
class DataList;
class DataSource;
class DbGrid;
} // namespace plat

namespace vorbel {

class TfrmSpShelfAssign;

class TfrmAddShelfSp : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAddShelfSp(TfrmSpShelfAssign *window, QWidget *parent = nullptr);
    ~TfrmAddShelfSp() override;

    // The shelf the dialog works for: set by the caller before the dialog is shown (it fills
    // the shelf-code box), and again from the box by "增加&A".
    QString TargetShelfCode;

    TfrmSpShelfAssign *shelfWindow() const { return m_window; }

    // The goods found: the goods not on the shelf that was in the box when searching.
    static const QString kGoodsSelect;

    QLabel *lblShelfCode = nullptr;
    QLineEdit *edtShelfCode = nullptr;
    QPushButton *btnSelDept = nullptr; // the shelf picker
    plat::DbGrid *DBGridEh1 = nullptr;
    QPushButton *dxButton3 = nullptr; // 查询&Q
    QPushButton *dxButton1 = nullptr; // 增加&A
    QPushButton *dxButton2 = nullptr; // 取消&C
    plat::DataList *Query1 = nullptr;
    plat::DataSource *DataSource1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildWindow();
    // The window while it lives; otherwise reports that it was closed, closes the dialog and
    // returns nullptr.
    TfrmSpShelfAssign *liveWindow();
    // True when the goods is on the shelf already, in the database or among the goods list's
    // rows (an earlier, failed add leaves its rows there as pending inserts).
    bool onShelf(TfrmSpShelfAssign &window, const QString &inCode);

    void FormShow();
    void edtShelfCodeChange();
    void edtShelfCodeExit();
    void btnSelDeptClick();
    void dxButton3Click();
    void Query1AfterOpen();
    void dxButton1Click();
    void dxButton2Click();

    QPointer<TfrmSpShelfAssign> m_window;
    plat::Query qryTemp;
};

} // namespace vorbel
