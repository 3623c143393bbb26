/*
 * Builds the frame shared by a family of MDI windows: a tool bar, an empty client area, a
 * navigation strip and a status bar, with the behaviour that goes with them. The constructor makes
 * the parts; the first setVisible() notes the designed layout and then puts back the user's own or
 * works out a size; showEvent() runs FormShow(), and closeEvent() asks FormCloseQuery() before it
 * runs FormClose() and saves the layout. m_placed, m_shown and m_stateChanging keep these steps
 * apart, so that maximising or showing again does not repeat the placing. The focus is followed as
 * well, so that export acts on the grid last worked in.
 */
#include "template_fx.h"
#include "common/window_font.h"

#include "common/failure_report.h"
#include "common/html_help.h"
#include "host_link/host_share_block.h"
#include "platform/qt_translations.h"
#include "platform/db_grid.h"
#include "platform/focus_mark_style.h"
#include "platform/window_layout.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QResizeEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMdiArea>
#include <QMenu>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace vorbel {
namespace {

// A tool bar drawn on its band without panel or border of its own. A style sheet would do the
// same but puts every window's widgets under the style sheet style, which costs a good part of
// the time the window takes to appear.
class BandToolBar : public QToolBar {
public:
    using QToolBar::QToolBar;

protected:
    // Nothing is drawn for the bar itself; the buttons on it are widgets of their own and still
    // paint themselves.
    void paintEvent(QPaintEvent *) override {}
};

// Both roles are set because item views fill with Base and plain widgets with Window. A scroll
// area shows its contents on the viewport, so that is the part told to fill itself.
void setBackground(QWidget *w, const QColor &colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, colour);
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
    if (auto *view = qobject_cast<QAbstractScrollArea *>(w))
        view->viewport()->setAutoFillBackground(true);
}

} // namespace

QList<QIcon> ToolPictures(int count)
{
    // The order matters: buttons name their picture by its index in this table.
    static const QStyle::StandardPixmap kinds[] = {
        QStyle::SP_DialogCloseButton, QStyle::SP_FileIcon, QStyle::SP_DirIcon, QStyle::SP_DialogSaveButton,
        QStyle::SP_DialogOpenButton, QStyle::SP_TrashIcon, QStyle::SP_FileDialogNewFolder,
        QStyle::SP_FileDialogContentsView, QStyle::SP_DriveHDIcon, QStyle::SP_ArrowUp, QStyle::SP_ArrowDown,
        QStyle::SP_ArrowLeft, QStyle::SP_ArrowRight, QStyle::SP_FileDialogDetailedView,
        QStyle::SP_FileDialogInfoView, QStyle::SP_FileDialogListView, QStyle::SP_DialogApplyButton,
        QStyle::SP_DialogCancelButton, QStyle::SP_BrowserReload, QStyle::SP_FileDialogBack,
        QStyle::SP_DialogYesButton, QStyle::SP_DesktopIcon,
    };
    // Made once: every window of the family shows the same pictures.
    static QList<QIcon> made;
    const int n = int(sizeof kinds / sizeof kinds[0]);
    // The list grows to the largest count asked for and starts over after the 22 kinds, so picture
    // 22 is picture 0 again. It needs the application object, whose style supplies the icons.
    while (made.size() < count)
        made << QApplication::style()->standardIcon(kinds[made.size() % n]);
    // An earlier call may have asked for more, so just the first `count` are handed out.
    return made.mid(0, count);
}

TfrmTemplateFX::TfrmTemplateFX(QWidget *parent) : QMdiSubWindow(parent)
{
    // Made in an area's viewport, the window joins the area before it holds anything: adding
    // it later sets its parent again, which walks everything it holds.
    if (auto *area = qobject_cast<QMdiArea *>(parent ? parent->parentWidget() : nullptr))
        area->addSubWindow(this);
    setWindowTitle(QStringLiteral("frmTemplateFX"));
    setFont(WindowFont(14));
    plat::useLibraryLocale(this); // dates and numbers in the library's language
    // Filled before buildLayout(), whose buttons look their pictures up here; with an empty list
    // they would all get an empty icon.
    ImageList1 = ToolPictures(21);
    buildLayout();
    // The size that setVisible() notes as the designed one, unless the window is resized again
    // before it is first shown.
    resize(793, 462);
}

TfrmTemplateFX::~TfrmTemplateFX() = default;

void TfrmTemplateFX::buildLayout()
{
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("body"));
    m_body->setBackgroundRole(QPalette::Button);
    m_body->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Set while still empty: setting it measures what it holds.
    setWidget(m_body);

    CoolBar1 = new QFrame(m_body);
    CoolBar1->setObjectName(QStringLiteral("CoolBar1"));
    CoolBar1->setFont(WindowFont(12));
    CoolBar1->setFrameShape(QFrame::StyledPanel);
    CoolBar1->setMinimumHeight(35);
    auto *band = new QHBoxLayout(CoolBar1);
    band->setContentsMargins(2, 1, 2, 1);
    ToolBar1 = new BandToolBar(CoolBar1);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->setIconSize(QSize(16, 16));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    band->addWidget(ToolBar1);
    band->addStretch();
    column->addWidget(CoolBar1);

    // The letter after & becomes the accelerator, here Alt+X; the hint only tells the user of it,
    // so the two must be changed together. The number is an index into ImageList1.
    TBtnClose = makeToolButton(QStringLiteral("TBtnClose"), QStringLiteral("关闭&X"), QStringLiteral("关闭Alt+X"), 0, true, true);
    TBtnSep1 = addToolSeparator(QStringLiteral("TBtnSep1"));
    TBtnQuery = makeToolButton(QStringLiteral("TBtnQuery"), QStringLiteral("查询&Q"), QStringLiteral("查询Alt+Q"), 7, true, true);
    TBtnSep2 = addToolSeparator(QStringLiteral("TBtnSep2"));
    TBtnPrint = makeToolButton(QStringLiteral("TBtnPrint"), QStringLiteral("打印&P"), QStringLiteral("打印Alt+P"), 8, true, true);
    TBtnExport = makeToolButton(QStringLiteral("TBtnExport"), QStringLiteral("输出&E"), QStringLiteral("输出Alt+E"), 3, true, true);
    TBtnSep3 = addToolSeparator(QStringLiteral("TBtnSep3"));
    TBtnSet = makeToolButton(QStringLiteral("TBtnSet"), QStringLiteral("设置&Z"), QStringLiteral("设置ALT+Z"), 15, true, true);
    TBtnSep5 = addToolSeparator(QStringLiteral("TBtnSep5"));
    TBtnPoint = makeToolButton(QStringLiteral("TBtnPoint"), QStringLiteral("定位&O"), QStringLiteral("定位ALT+O"), 14, true, true);
    TBtnSep6 = addToolSeparator(QStringLiteral("TBtnSep6"));
    TBtnFilter = makeToolButton(QStringLiteral("TBtnFilter"), QStringLiteral("过滤&T"), QStringLiteral("过滤ALT+T"), 19, true, false);
    TBtnSep7 = addToolSeparator(QStringLiteral("TBtnSep7"));
    // Without showHint the button has no tool tip, though the hint still serves as its accessible
    // description; without autoSize it stays 43 pixels wide.
    TBtnRefresh = makeToolButton(QStringLiteral("TBtnRefresh"), QStringLiteral("刷新&B"), QStringLiteral("刷新ALT+B"), 18, false, false);
    TBtnSep8 = addToolSeparator(QStringLiteral("TBtnSep8"));

    connect(TBtnClose, &QToolButton::clicked, this, [this] { guarded([this] { TBtnCloseClick(); }); });

    m_client = new QWidget(m_body);
    m_client->setObjectName(QStringLiteral("clientArea"));
    // The one part with a stretch factor: it takes the height that the bars above and below leave.
    column->addWidget(m_client, 1);

    PanelGF = new QFrame(m_body);
    PanelGF->setObjectName(QStringLiteral("PanelGF"));
    PanelGF->setFixedHeight(26);
    PanelGF->setFrameShape(QFrame::Panel);
    PanelGF->setFrameShadow(QFrame::Sunken);
    auto *navRow = new QHBoxLayout(PanelGF);
    navRow->setContentsMargins(1, 1, 1, 1);
    navRow->addStretch();
    column->addWidget(PanelGF);

    StatusBar1 = new QStatusBar(m_body);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(20);
    StatusBar1->setSizeGripEnabled(false);
    for (int i = 0; i < 2; ++i) {
        auto *panel = new QLabel(StatusBar1);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        StatusBar1->addWidget(panel);
        m_statusPanels << panel;
    }
    // The labels must be in m_statusPanels by now, since setStatusPanel() reaches them by index.
    setStatusPanel(0, QStringLiteral(" 提示信息"), 60);
    setStatusPanel(1, QString(), 100);
    column->addWidget(StatusBar1);

    actHelp = new QAction(QStringLiteral("actHelp"), this);
    actHelp->setObjectName(QStringLiteral("actHelp"));
    actHelp->setShortcut(QKeySequence(Qt::Key_F1));
    // Limited to this window's own widgets, so that several open windows can each have F1 without
    // the key becoming ambiguous. The action answers the key because it is added to the window
    // below.
    actHelp->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(actHelp);
    connect(actHelp, &QAction::triggered, this, [this] { guarded([this] { actHelpExecute(); }); });

    // The drop-down of "输出&E"; a derived window may add its own ways out.
    pExpMenus = new QMenu(this);
    pExpMenus->setObjectName(QStringLiteral("pExpMenus"));
    pmnuExpExcel = pExpMenus->addAction(QStringLiteral("输出EXCEL文件"));
    pmnuExpExcel->setObjectName(QStringLiteral("pmnuExpExcel"));
    connect(pmnuExpExcel, &QAction::triggered, this, [this] { guarded([this] { pmnuExpExcelClick(); }); });
    TBtnExport->setMenu(pExpMenus);
    // The button proper exports to Excel at once; the arrow beside it opens the menu with the
    // choices.
    TBtnExport->setPopupMode(QToolButton::MenuButtonPopup);
    connect(TBtnExport, &QToolButton::clicked, this, [this] { guarded([this] { pmnuExpExcelClick(); }); });
    // The grid last worked in, for the commands of the tool bar that act on one.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // Climbs from the focused widget to the nearest grid around it, so an editor inside a grid
        // counts as that grid. If the focus goes to something outside any grid, the loop ends
        // without a find and the last grid is kept.
        for (QWidget *w = now; w && w != this; w = w->parentWidget())
            if (auto *grid = qobject_cast<plat::DbGrid *>(w)) {
                // The focus signal comes from the whole application, so a grid of another window
                // can turn up here; it must not become this window's last grid.
                if (isAncestorOf(grid))
                    m_lastGrid = grid;
                return;
            }
    });

    m_defaultLayout = new QAction(QStringLiteral("恢复默认布局(&D)"), this);
    m_defaultLayout->setObjectName(QStringLiteral("actDefaultLayout"));
    connect(m_defaultLayout, &QAction::triggered, this, [this] { guarded([this] { restoreDefaultLayout(); }); });
    // The command is added to the window's own system menu, if it has one; the action exists
    // either way.
    if (QMenu *menu = systemMenu()) {
        menu->addSeparator();
        menu->addAction(m_defaultLayout);
    }
}

QString TfrmTemplateFX::layoutUser() const
{
    // The same key serves restoring, saving and forgetting a layout. It is read at each call and
    // not kept in the window.
    return ReadHostShareField(kUserCodeOffset, kUserCodeWidth);
}

void TfrmTemplateFX::restoreDefaultLayout()
{
    for (QSplitter *splitter : findChildren<QSplitter *>()) {
        // States were noted by object name at the first showing; a splitter without a name, or
        // made after that, has none and stays as it is.
        const auto designed = m_designedSplitters.constFind(splitter->objectName());
        if (designed != m_designedSplitters.constEnd())
            splitter->restoreState(*designed);
    }
    for (plat::DbGrid *grid : findChildren<plat::DbGrid *>())
        grid->resetLayout();
    // Drops what was stored for this user; closing the window later stores the layout it has then.
    plat::WindowLayout::forget(*this, layoutUser());
    // As at the first opening.
    if (isMaximized())
        showNormal();
    // The window was brought back to normal first, because placeFirstTime() sets the normal size.
    // True from it means the designed size does not fit.
    if (placeFirstTime())
        showMaximized();
    else
        centre();
}

QSize TfrmTemplateFX::firstOpeningSize(const QSize &)
{
    // The room of the area is offered but not used here: the answer is the size noted at the first
    // showing.
    return m_designedSize;
}

// Returns true when the window should be maximised, and otherwise sets its size. For 793 by 462,
// an area of 700 by 600 is too narrow and gives true; one of 1000 by 600 gives false after the
// resize.
bool TfrmTemplateFX::placeFirstTime()
{
    // Outside an area the size is invalid, which skips the test for room, and the wanted size is
    // simply taken.
    const QSize room = mdiArea() ? mdiArea()->viewport()->size() : QSize();
    const QSize wanted = firstOpeningSize(room);
    if (room.isValid() && (wanted.width() > room.width() || wanted.height() > room.height()))
        return true; // the area is too small for it: it takes the whole area
    if (wanted.isValid())
        resize(wanted);
    return false;
}

QToolButton *TfrmTemplateFX::makeToolButton(const QString &objectName, const QString &caption, const QString &hint,
                                            int picture, bool showHint, bool autoSize)
{
    auto *button = new QToolButton(ToolBar1);
    button->setObjectName(objectName);
    setToolCaption(button, caption, hint, showHint);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus); // the grid the user worked in keeps the focus
    button->setFixedHeight(35);
    if (!autoSize)
        button->setFixedWidth(43);
    else
        button->setMinimumWidth(43);
    setToolPicture(button, picture);
    // The tool bar wraps the widget in an action, and showing or hiding has to go through that
    // action; the pair is kept so that setToolItemVisible() can find it.
    m_toolItems.append({button, ToolBar1->addWidget(button)});
    return button;
}

QToolButton *TfrmTemplateFX::addToolButton(const QString &objectName, const QString &caption, const QString &hint,
                                           int picture, bool autoSize)
{
    // An empty hint means no tool tip.
    return makeToolButton(objectName, caption, hint, picture, !hint.isEmpty(), autoSize);
}

QWidget *TfrmTemplateFX::addToolSeparator(const QString &objectName)
{
    // A plain spacer with a name, entered among the tool items like a button, so it can be hidden
    // along with the button it sets apart.
    auto *sep = new QWidget(ToolBar1);
    sep->setObjectName(objectName);
    sep->setFixedWidth(8);
    m_toolItems.append({sep, ToolBar1->addWidget(sep)});
    return sep;
}

void TfrmTemplateFX::setToolCaption(QToolButton *button, const QString &caption, const QString &hint, bool showHint)
{
    // Setting the text also gives the button a shortcut from the & letter, so the clearing below
    // has to come after it.
    button->setText(caption);
    // The window keeps the accelerators itself: a button's own mnemonic only answers while the
    // focus is inside the button's sub-window, and the tool buttons never take the focus.
    button->setShortcut(QKeySequence());
    button->setToolTip(showHint ? hint : QString());
    button->setAccessibleDescription(hint);
    button->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
    // A reference into the map: for a new button the entry is null, and the shortcut made below is
    // stored through it. A later change of caption finds that shortcut and gives it a new key, so
    // one button does not end up with two.
    QShortcut *&accelerator = m_accelerators[button];
    if (!accelerator) {
        accelerator = new QShortcut(this);
        accelerator->setContext(Qt::WidgetWithChildrenShortcut);
        // The button is the context of the connection, so the call ends with the button although
        // the window owns the shortcut.
        connect(accelerator, &QShortcut::activated, button, [button] {
            if (button->isEnabled() && button->isVisible())
                button->click();
        });
    }
    // "查询&Q" gives Alt+Q; a caption without & gives an empty sequence, which leaves the button
    // without an accelerator.
    accelerator->setKey(QKeySequence::mnemonic(caption));
}

void TfrmTemplateFX::setToolPicture(QToolButton *button, int picture)
{
    // A number outside the list, such as -1, clears the icon; the property below still records the
    // number asked for.
    button->setIcon(picture >= 0 && picture < ImageList1.size() ? ImageList1.at(picture) : QIcon());
    button->setProperty("picture", picture);
}

void TfrmTemplateFX::setToolItemVisible(QWidget *item, bool visible)
{
    // A widget that was not added as a tool item matches no entry, and the call changes nothing.
    for (const auto &entry : std::as_const(m_toolItems))
        if (entry.first == item)
            entry.second->setVisible(visible);
}

bool TfrmTemplateFX::isToolItemVisible(QWidget *item) const
{
    for (const auto &entry : m_toolItems)
        if (entry.first == item)
            return entry.second->isVisible();
    return false;
}

QString TfrmTemplateFX::statusPanelText(int index) const
{
    return index >= 0 && index < m_statusPanels.size() ? m_statusPanels.at(index)->text() : QString();
}

// The index must be that of an existing panel, unlike in statusPanelText(), which answers an empty
// text for a wrong one. The width is a minimum: a text 100 pixels wide in a panel asked to be 60,
// with no margin, makes it 106.
void TfrmTemplateFX::setStatusPanel(int index, const QString &text, int width)
{
    QLabel *panel = m_statusPanels.at(index);
    panel->setText(text);
    // Never narrower than its text: a panel's words are read whole.
    panel->setFixedWidth(qMax(width, panel->fontMetrics().horizontalAdvance(text) + 2 * panel->margin() + 6));
}

// Disabling the close button also keeps the window from closing, because FormCloseQuery() goes by
// that button. EnableToolButtons() has to follow before the user can leave.
void TfrmTemplateFX::DisableToolButtons()
{
    TBtnClose->setEnabled(false);
    TBtnQuery->setEnabled(false);
    TBtnPrint->setEnabled(false);
    TBtnSet->setEnabled(false);
}

void TfrmTemplateFX::EnableToolButtons()
{
    TBtnClose->setEnabled(true);
    TBtnQuery->setEnabled(true);
    TBtnPrint->setEnabled(true);
    TBtnSet->setEnabled(true);
}

// Runs after the window is built, so the grids and buttons a derived window has added by then are
// reached too.
void TfrmTemplateFX::FormShow()
{
    SetGridColors(this);
    // The window's flat buttons show the focus, as every other button does.
    plat::FocusMarkStyle::markFlatButtons(this);
}

bool TfrmTemplateFX::FormCloseQuery()
{
    // The button's state is the answer for every way of closing, the title bar included, since
    // closeEvent() asks here.
    return TBtnClose->isEnabled();
}

void TfrmTemplateFX::TBtnCloseClick()
{
    // Goes through the ordinary close, so the query, FormClose() and the saving of the layout run
    // as they do from the title bar.
    close();
}

plat::DbGrid *TfrmTemplateFX::lastGrid() const
{
    // Until a grid has had the focus, the first one found in the window stands in for it; the
    // result is null when there is none.
    if (m_lastGrid)
        return m_lastGrid;
    return findChild<plat::DbGrid *>();
}

QString TfrmTemplateFX::exportSheetName(const plat::DbGrid *grid) const
{
    // A window with several grids can give each an accessible name to tell their sheets apart; one
    // without falls back on the window's title.
    return grid && !grid->accessibleName().isEmpty() ? grid->accessibleName() : windowTitle();
}

GridExported TfrmTemplateFX::exportLastGrid()
{
    plat::DbGrid *grid = lastGrid();
    // Without a grid the result is a default one, and no export is started.
    if (!grid)
        return {};
    return ExportGrid(grid, exportSheetName(grid), this);
}

void TfrmTemplateFX::actHelpExecute()
{
    // The title doubles as the help keyword, so changing a window's title changes the topic F1
    // looks for.
    ShowHelpKeyword(windowTitle());
}

void TfrmTemplateFX::showEvent(QShowEvent *event)
{
    QMdiSubWindow::showEvent(event);
    // Spontaneous events come from the window system, as when the host is restored, and are no new
    // showing. One during a change of state is skipped too, unless the window has not been shown
    // before: then FormShow() is still due.
    if (event->spontaneous() || (m_stateChanging > 0 && m_shown))
        return;
    m_shown = true;
    guarded([this] { FormShow(); });
}

void TfrmTemplateFX::resizeEvent(QResizeEvent *event)
{
    QMdiSubWindow::resizeEvent(event);
    // The size it goes back to, and is remembered with, while maximised.
    if (m_placed && !isMaximized() && !isMinimized())
        setProperty(plat::WindowLayout::kNormalSizeProperty, size());
}

void TfrmTemplateFX::setVisible(bool visible)
{
    // Placed and sized before it first appears: changed once visible, it would be painted
    // twice, and its first place again behind it.
    bool maximise = false;
    if (visible && !m_placed && !isVisible()) {
        // Set once and not taken back: later showings keep the place the user gave the window, and
        // closeEvent() saves a layout just for a window that got this far.
        m_placed = true;
        // The designed layout is kept for "恢复默认布局", then the user's own is put back, or
        // the window takes the room the area gives it.
        m_designedSize = size();
        // Must come before the restore below, which would otherwise be noted as the design. The
        // name is the key, so splitters without one are passed over.
        for (const QSplitter *splitter : findChildren<QSplitter *>())
            if (!splitter->objectName().isEmpty())
                m_designedSplitters.insert(splitter->objectName(), splitter->saveState());
        // A stored layout tells through `maximise` whether the window was maximised; without one,
        // placeFirstTime() decides.
        if (!plat::WindowLayout::restore(*this, layoutUser(), &maximise))
            maximise = placeFirstTime();
        // Recorded while the window still has its normal size, because resizeEvent() records
        // nothing once it is maximised.
        setProperty(plat::WindowLayout::kNormalSizeProperty, size());
        centre();
    }
    // The state is set ahead of the showing, so the window appears maximised at once and does not
    // jump.
    if (maximise)
        setWindowState(windowState() | Qt::WindowMaximized);
    QMdiSubWindow::setVisible(visible);
}

void TfrmTemplateFX::changeEvent(QEvent *event)
{
    // Maximising and restoring hide and show the sub-window again: no new showing of the window.
    if (event->type() == QEvent::WindowStateChange) {
        // A count and not a flag, so that a change of state set off within another does not end
        // the outer one early. showEvent() reads it.
        ++m_stateChanging;
        QMdiSubWindow::changeEvent(event);
        --m_stateChanging;
        return;
    }
    QMdiSubWindow::changeEvent(event);
}

void TfrmTemplateFX::centre()
{
    // Centred over the host's main window (its client area) when first shown.
    if (QMdiArea *area = mdiArea()) {
        const QSize room = area->viewport()->size();
        // A window of 793 by 462 in an area of 1000 by 600 goes to 103, 69. One larger than the
        // area goes to 0, so its title bar stays within reach.
        const QPoint place(qMax(0, (room.width() - width()) / 2), qMax(0, (room.height() - height()) / 2));
        if (pos() != place)
            move(place);
    }
}

void TfrmTemplateFX::closeEvent(QCloseEvent *event)
{
    // Stays false unless the query has run to its end, so a query that breaks off does not let the
    // window close.
    bool canClose = false;
    guarded([&] { canClose = FormCloseQuery(); });
    if (!canClose) {
        event->ignore();
        return;
    }
    // FormClose() runs once closing is settled and before the layout is saved, so what it changes
    // in the layout is saved with it.
    guarded([this] { FormClose(); });
    // A window that was never placed has no layout of the user's, and saving would overwrite the
    // stored one.
    if (m_placed)
        plat::WindowLayout::save(*this, layoutUser());
    QMdiSubWindow::closeEvent(event);
}

void SetGridColors(TfrmTemplateFX *window)
{
    const QList<QWidget *> parts = window->findChildren<QWidget *>();
    for (QWidget *w : parts) {
        // Dialogs and menus can be children of the window and yet be windows of their own;
        // isAncestorOf() is false for them, and they keep their colours.
        if (!window->isAncestorOf(w))
            continue;
        // Four independent tests: a data grid of the platform is also a plain grid.
        if (qobject_cast<QTableView *>(w))
            setBackground(w, kGridColor);
        // The platform's grid has a background and a footer colour of its own, set here in
        // addition to the palette.
        if (auto *grid = qobject_cast<plat::DbGrid *>(w)) {
            grid->setBackgroundColor(kGridColor);
            grid->setFooterColor(kFooterColor);
        }
        if (qobject_cast<QTreeView *>(w))
            setBackground(w, kGridColor);
        if (qobject_cast<QListView *>(w))
            setBackground(w, kGridColor);
    }
}

} // namespace vorbel
