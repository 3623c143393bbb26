#pragma once
// The base tool window of the library: a tool bar of captioned buttons with Alt accelerators,
// a status bar, a bottom panel with a record navigator, F1 help, the grid colours applied on
// show, and the rule that the window closes only while its close button is enabled. It is a
// child window of the host's multiple-document interface.
//
// The window remembers, per user, how it was left (size, splitters, the grids' columns): put
// back when it is first shown, saved when it closes; "恢复默认布局" in its system menu brings
// back the designed layout.

#include "common/export_grid.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QMdiSubWindow>
#include <QPointer>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QShortcut;
class QStatusBar;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace plat {
class DbGrid;
class DbNavigator;
} // namespace plat

namespace vorbel {

class TfrmTemplateFX : public QMdiSubWindow {
    Q_OBJECT
public:
    // Made with an area's viewport as its parent, the window is a sub-window of that area.
    explicit TfrmTemplateFX(QWidget *parent = nullptr);
    ~TfrmTemplateFX() override;
    void setVisible(bool visible) override;

    // Switch the four main tool buttons (close, query, print, set) together.
    virtual void DisableToolButtons();
    virtual void EnableToolButtons();

    // The area between tool bar and navigator panel, where a derived window puts its controls.
    QWidget *clientArea() const { return m_client; }

    // Shows or hides a tool button or separator of the tool bar.
    void setToolItemVisible(QWidget *item, bool visible);
    bool isToolItemVisible(QWidget *item) const;
    // Adds a button to the end of the tool bar (captioned under its picture).
    QToolButton *addToolButton(const QString &objectName, const QString &caption, const QString &hint,
                               int picture, bool autoSize);
    QWidget *addToolSeparator(const QString &objectName);
    void setToolPicture(QToolButton *button, int picture);
    // Caption (the letter after & is the Alt accelerator) and hint, shown as a tooltip or not.
    void setToolCaption(QToolButton *button, const QString &caption, const QString &hint, bool showHint = true);
    // The tool-button pictures; a derived window may add more.
    QList<QIcon> &images() { return ImageList1; }
    QString statusPanelText(int index) const;
    // The user whose layout the window remembers: the host's user code.
    virtual QString layoutUser() const;
    // Back to the designed splitters and columns, sized as at the first opening; the saved
    // layout is forgotten.
    void restoreDefaultLayout();
    QAction *defaultLayoutAction() const { return m_defaultLayout; }
    void setStatusPanel(int index, const QString &text, int width);
    // The grid of the window that last had the focus (the tool buttons never take it); the
    // first grid of the window while none had it yet.
    plat::DbGrid *lastGrid() const;

    QStatusBar *StatusBar1 = nullptr;
    QList<QIcon> ImageList1;
    QFrame *CoolBar1 = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QToolButton *TBtnClose = nullptr;
    QWidget *TBtnSep1 = nullptr;
    QToolButton *TBtnQuery = nullptr;
    QWidget *TBtnSep2 = nullptr;
    QWidget *TBtnSep3 = nullptr;
    QWidget *TBtnSep5 = nullptr;
    QToolButton *TBtnPrint = nullptr;
    // "输出&E": the grid last worked in to a workbook or .csv file; its drop-down is pExpMenus.
    QToolButton *TBtnExport = nullptr;
    QWidget *TBtnSep6 = nullptr;
    QToolButton *TBtnSet = nullptr;
    QToolButton *TBtnPoint = nullptr;
    QToolButton *TBtnRefresh = nullptr;
    QWidget *TBtnSep7 = nullptr;
    QToolButton *TBtnFilter = nullptr;
    QWidget *TBtnSep8 = nullptr;
    QFrame *PanelGF = nullptr;
    plat::DbNavigator *DBNavigator1 = nullptr;
    QAction *actHelp = nullptr;
    QMenu *pExpMenus = nullptr;
    QAction *pmnuExpExcel = nullptr;

protected:
    // Runs each time the window becomes visible (not when it is only maximised or restored):
    // colours the grids.
    virtual void FormShow();
    // Whether a request to close may go on: only while the close button is enabled.
    virtual bool FormCloseQuery();
    // Runs when the window closes (after FormCloseQuery allowed it).
    virtual void FormClose() {}
    virtual void TBtnCloseClick();
    // "输出EXCEL文件" (and "输出&E"): exports lastGrid().
    virtual void pmnuExpExcelClick() { exportLastGrid(); }
    GridExported exportLastGrid();
    // The sheet's (and the proposed file's) name for an export of `grid`.
    virtual QString exportSheetName(const plat::DbGrid *grid) const;
    void actHelpExecute();
    // The size the window opens with when nothing is remembered, given the room of the area
    // (an invalid size when there is no area): the designed size, unless a derived window
    // needs more to show what it holds. When it does not fit the room, the window opens
    // maximised.
    virtual QSize firstOpeningSize(const QSize &room);

    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildLayout();
    void centre();
    // Sizes the window as at a first opening; true when it is to be maximised.
    bool placeFirstTime();
    QToolButton *makeToolButton(const QString &objectName, const QString &caption, const QString &hint,
                                int picture, bool showHint, bool autoSize);

    QWidget *m_body = nullptr;
    QWidget *m_client = nullptr;
    QList<QPair<QWidget *, QAction *>> m_toolItems;
    QHash<QToolButton *, QShortcut *> m_accelerators;
    QList<QLabel *> m_statusPanels;
    QAction *m_defaultLayout = nullptr;
    QSize m_designedSize;
    QHash<QString, QByteArray> m_designedSplitters;
    bool m_placed = false;
    int m_stateChanging = 0; // inside a change of the window state (maximised, restored)
    bool m_shown = false;    // the show steps have run
    QPointer<plat::DbGrid> m_lastGrid;
};

inline const QColor kGridColor(200, 214, 240);   // #C8D6F0
inline const QColor kFooterColor(166, 202, 240); // sky blue #A6CAF0

// Colours the grids, tree views and list boxes that the window owns.
void SetGridColors(TfrmTemplateFX *window);

// The tool pictures of the window family, numbered as the tool bar uses them.
QList<QIcon> ToolPictures(int count);

} // namespace vorbel
