#pragma once
// The shelf–goods window: the shelves on the left, the goods of the selected shelf on the right.
// Every change of the shelves list re-reads the goods of its current shelf, so the two grids
// stay in step.

#include "framework/template_fx.h"
#include "host_link/grant.h"
#include "host_link/vorbel.h"
#include "platform/data_list.h"
#include "shelf_register.h"

#include <QPointer>
#include <QString>

class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;

namespace plat {
class Application;
class DataSource;
class DbGrid;
class Query;
} // namespace plat

namespace vorbel {

class ListStatus;

class TfrmSpShelfAssign : public TfrmTemplateFX {
    Q_OBJECT
public:
    explicit TfrmSpShelfAssign(QWidget *parent = nullptr);
    // Calls the host's destroy callback once.
    ~TfrmSpShelfAssign() override;

    void setGrant(const GrantCopy &grant) { m_grant = grant; }
    const GrantCopy &grant() const { return m_grant; }
    // The user code read from the host share block when the window was last shown.
    QString userCode() const { return m_userCode; }

    // The model under the window: its lists, statements and operations.
    ShelfRegister *shelfRegister() const { return m_register; }

    // Reads the shelves anew (the first shelf becomes current) and the goods of that shelf.
    void OpenLists();

    // The hint panel of the status bar, after the caption " 提示信息": what the last action did.
    // It goes when another shelf becomes current, or when an action fails (its box tells).
    QString hintText() const;
    void setHint(const QString &text);

    QToolButton *TBtnRpt = nullptr;
    QAction *pmnuLabels = nullptr; // "标签…" in the drop-down of "输出&E"
    QToolButton *TBtnCheck = nullptr; // "盘点货架…" (Alt+K)
    QWidget *ToolButton2 = nullptr;
    // "撤销&U" (also Ctrl+Z): undoes the newest change of the window's register; its tool tip
    // names it, its menu lists the history, newest first.
    QToolButton *TBtnUndo = nullptr;
    QMenu *UndoMenu = nullptr;
    QFrame *Panel1 = nullptr;
    QFrame *Panel2 = nullptr;
    QFrame *Panel3 = nullptr;
    QFrame *Panel4 = nullptr;
    QSplitter *Splitter1 = nullptr;
    plat::DbGrid *DBGrid1 = nullptr;
    plat::DbGrid *DBGrid2 = nullptr;
    QPushButton *btnAddShelf = nullptr;
    QPushButton *btnEditShelf = nullptr;
    QPushButton *btnDelShelf = nullptr;
    QPushButton *dxButton1 = nullptr;
    QPushButton *btnAddSp = nullptr;
    QPushButton *btnDelSp = nullptr;
    ListStatus *ListCounts = nullptr; // counts and the filter sign, beside the navigator
    // The register's lists and data sources, under the names the window's parts know them by.
    plat::DataList *QueryShelf = nullptr;
    plat::DataList *QueryBody = nullptr;
    plat::DataSource *SourceShelf = nullptr;
    plat::DataSource *SourceBody = nullptr;

protected:
    void FormShow() override;
    void FormClose() override;
    QSize firstOpeningSize(const QSize &room) override;
    void pmnuExpExcelClick() override;
    QString exportSheetName(const plat::DbGrid *grid) const override;

private:
    void buildLayout();
    void takeDestroyCallback();
    void bindCommands();
    void TBtnQueryClick();
    void followOutcomes();
    void followDepartmentColumn();
    void shelvesChanged();
    void buildUndo();
    void showUndoHistory();

    ShelfRegister *m_register = nullptr;
    QLabel *m_hint = nullptr;
    QString m_hintShelf; // the shelf that was current when the hint was set
    GrantCopy m_grant;
    TDestroyCallback m_destroyCallback = nullptr;
    QString m_userCode;
};

// Creates the window as a child window of the application's main window and shows it; the
// application object owns it and frees it, at the latest when it is destroyed itself.
TfrmSpShelfAssign *CreateSpShelfAssign(plat::Application *owner);

// The current shelf–goods window: set by the exported call, cleared when that window closes.
// A dialog keeps its own guarded reference to the window it was opened from.
TfrmSpShelfAssign *frmSpShelfAssign();
void setFrmSpShelfAssign(TfrmSpShelfAssign *window);

// The host's callback of the latest exported call, until a window takes it over.
TDestroyCallback &PendingDestroyCallback();

// The user code whose holder may design reports (compared without regard to case). A setting
// of the library: the environment variable VORBEL_REPORT_DESIGN_USER, default "QUILT".
QString ReportDesignUserCode();

} // namespace vorbel
