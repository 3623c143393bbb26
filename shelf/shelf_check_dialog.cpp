/*
 * Runs the scanning window of a shelf check: a code entered in the scan box goes to ShelfCheck,
 * and the answer is shown in words, as a colour of the box and as a number of beeps. Three
 * single-shot timers delay the look-up of waiting codes, the saving of the check and the end of
 * the colour. Late answers and changed counts come back through the check's signals. A check has
 * to be begun with startNew() or resume() before the window is shown. Finishing, printing and
 * exporting first send the waiting look-ups, so that they work on complete groups.
 */
#include "shelf_check_dialog.h"

#include "check_diff_dialog.h"
#include "check_group_model.h"
#include "shelf_dialogs.h"
#include "shelf_register.h"

#include "common/bridges.h"
#include "common/export_grid.h"
#include "common/html_help.h"
#include "common/failure_report.h"
#include "common/message_boxes.h"
#include "common/window_font.h"
#include "framework/template_fx.h"
#include "host_link/current_application.h"
#include "host_link/library_connection.h"
#include "host_link/system_params.h"
#include "platform/code_key.h"
#include "platform/data_list.h"
#include "platform/error.h"
#include "platform/window_layout.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace vorbel {
namespace {

const QString kReportBaseName = QStringLiteral("货架盘点结果");
const QString kFailed = QStringLiteral("操作失败！");

QPushButton *makeButton(const QString &name, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // The scan box keeps the focus, and Enter always scans.
    button->setFocusPolicy(Qt::NoFocus);
    // A push button in a QDialog is auto-default unless told otherwise, and the Enter that ends a
    // scan could then press it as well.
    button->setAutoDefault(false);
    button->setMinimumSize(88, 28);
    return button;
}

QTableView *makeGrid(const QString &name, const QString &title, CheckGroupModel *model, QWidget *parent)
{
    auto *view = new QTableView(parent);
    view->setObjectName(name);
    view->setAccessibleName(title);
    // The model is set before the widths below, because the header has no sections to resize until
    // it knows the columns.
    view->setModel(model);
    view->setFocusPolicy(Qt::NoFocus);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setWordWrap(false);
    view->horizontalHeader()->setStretchLastSection(true);
    view->horizontalHeader()->setDefaultSectionSize(96);
    view->verticalHeader()->setDefaultSectionSize(22);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Codes of thirteen digits are read whole.
    const QStringList fields = model->fields();
    for (int c = 0; c < fields.size(); ++c) {
        const QString &field = fields.at(c);
        // Codes get 124 pixels, the name 150 and other columns 80. The last column is stretched to
        // the edge, so its width here gives way to the space left.
        const bool code = field == QLatin1String("InCode") || field == QLatin1String("barcode") || field == QLatin1String("Scanned");
        view->horizontalHeader()->resizeSection(c, code ? 124 : field == QLatin1String("fname") ? 150 : 80);
    }
    QPalette palette = view->palette();
    palette.setColor(QPalette::Base, kGridColor);
    view->setPalette(palette);
    return view;
}

} // namespace

// ---- ScanSound ----

int ScanSound::beepsFor(ScanKind kind)
{
    // A waiting code makes no sound yet, as its answer sounds when the look-up returns. Foreign,
    // unknown and misread codes share three beeps, since each asks the user to look; the colour
    // and the words tell them apart.
    switch (kind) {
    case ScanKind::Checked: return 1;
    case ScanKind::Duplicate: return 2;
    case ScanKind::Foreign:
    case ScanKind::Unknown:
    case ScanKind::Misread: return 3;
    case ScanKind::Ignored:
    case ScanKind::Pending: break;
    }
    return 0;
}

void ScanSound::play(ScanKind kind)
{
    const int beeps = beepsFor(kind);
    if (!m_enabled || beeps == 0)
        return;
    // The first beep sounds at once and the others follow 140 ms apart: three beeps come at 0, 140
    // and 280 ms. The timers have this object as their context, so beeps still due are dropped
    // when it is destroyed.
    QApplication::beep();
    // The bell cannot change its tone: the kinds differ in the number of beeps.
    for (int i = 1; i < beeps; ++i)
        QTimer::singleShot(140 * i, this, [] { QApplication::beep(); });
    emit sounded(beeps);
}

// ---- TfrmShelfCheck ----

QColor TfrmShelfCheck::colorFor(ScanKind kind)
{
    // Every kind that reaches the scan box has a colour of its own. Ignored gives an invalid
    // colour, which does no harm because scanCode() returns before showing it.
    switch (kind) {
    case ScanKind::Checked: return QColor(120, 220, 120);
    case ScanKind::Duplicate: return QColor(255, 224, 96);
    case ScanKind::Foreign: return QColor(255, 160, 64);
    case ScanKind::Unknown: return QColor(255, 96, 96);
    case ScanKind::Misread: return QColor(200, 140, 255);
    case ScanKind::Pending: return QColor(210, 210, 210);
    case ScanKind::Ignored: break;
    }
    return QColor();
}

TfrmShelfCheck::TfrmShelfCheck(ShelfRegister *shelves, const GrantCopy &grant, const QString &user, QWidget *parent)
    : QDialog(parent),
      m_register(shelves),
      m_grant(grant),
      m_store(LibraryConnection() ? LibraryConnection()->aliasName() : QString(), user),
      m_user(user)
{
    setObjectName(QStringLiteral("frmShelfCheck"));
    setWindowTitle(QStringLiteral("盘点货架"));
    setFont(WindowFont(14));
    resize(1100, 680);
    m_check = new ShelfCheck(shelves, this);
    m_sound = new ScanSound(this);
    // Set before buildWindow(), where the check box takes its first state from the sound object.
    m_sound->setEnabled(m_store.soundOn());
    // The models are made in the order of kCheckGroups, and buildWindow() picks them by the number
    // of the group. The order of that array and of the enum must therefore stay the same.
    for (CheckGroup group : kCheckGroups)
        m_models << new CheckGroupModel(m_check, group, this);
    buildWindow();
    InstallHelpKey(this, QStringLiteral("盘点货架"));

    m_lookUpTimer.setSingleShot(true);
    // Each start() begins the delay anew, so while codes come in quickly the look-up is put off,
    // and it goes out once the scanner pauses.
    m_lookUpTimer.setInterval(kLookUpDelayMs);
    connect(&m_lookUpTimer, &QTimer::timeout, this, [this] { lookUpNow(); });
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(kSaveDelayMs);
    // No caller stands above a timer's slot to catch an error, and an exception must not pass into
    // Qt's event loop, hence guarded().
    connect(&m_saveTimer, &QTimer::timeout, this, [this] { guarded([this] { saveCheck(); }); });
    m_flashTimer.setSingleShot(true);
    m_flashTimer.setInterval(700);
    connect(&m_flashTimer, &QTimer::timeout, this, [this] {
        m_flash = QColor();
        // An empty palette gives the box back the colours it inherits, instead of a remembered
        // colour that might be that of an earlier scan.
        edtScan->setPalette(QPalette());
    });
    connect(m_check, &ShelfCheck::pendingResolved, this, &TfrmShelfCheck::pendingResolved);
    // Both signals have the same signature, so one loop can connect them. Group and row are left
    // out, as all the counts are written anew anyway.
    for (auto signal : {&ShelfCheck::rowInserted, &ShelfCheck::rowRemoved})
        connect(m_check, signal, this, [this] { updateCounts(); });
    connect(m_check, &ShelfCheck::groupsReset, this, [this] { updateCounts(); });
}

TfrmShelfCheck::~TfrmShelfCheck() = default;

void TfrmShelfCheck::buildWindow()
{
    auto *column = new QVBoxLayout(this);

    auto *scanRow = new QHBoxLayout;
    auto *scanLabel = new QLabel(QStringLiteral("扫描条码:"), this);
    edtScan = new QLineEdit(this);
    edtScan->setObjectName(QStringLiteral("edtScan"));
    edtScan->setAccessibleName(QStringLiteral("扫描条码"));
    QFont big = WindowFont(22);
    edtScan->setFont(big);
    edtScan->setMinimumHeight(40);
    edtScan->setMaxLength(64);
    scanLabel->setBuddy(edtScan);
    chkSound = new QCheckBox(QStringLiteral("提示音"), this);
    chkSound->setObjectName(QStringLiteral("chkSound"));
    chkSound->setFocusPolicy(Qt::NoFocus);
    // Set before toggled() is connected further down, so that showing the stored choice does not
    // store it again.
    chkSound->setChecked(m_sound->isEnabled());
    scanRow->addWidget(scanLabel);
    scanRow->addWidget(edtScan, 1);
    scanRow->addWidget(chkSound);
    column->addLayout(scanRow);

    // The last scan's result, large enough to read at arm's length.
    lblResult = new QLabel(this);
    lblResult->setObjectName(QStringLiteral("lblResult"));
    lblResult->setTextFormat(Qt::PlainText);
    QFont result = WindowFont(30);
    result.setBold(true);
    lblResult->setFont(result);
    lblResult->setMinimumHeight(52);
    column->addWidget(lblResult);
    lblProgress = new QLabel(this);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    column->addWidget(lblProgress);

    auto *groups = new QGridLayout;
    // Each entry carries the addresses of the members that the loop fills, so grids and labels are
    // built alike. A label's name comes from its grid's name without the first four letters:
    // "gridChecked" gives "lblChecked".
    const struct {
        CheckGroup group;
        const char *grid;
        QTableView **view;
        QLabel **label;
    } parts[] = {{CheckGroup::Checked, "gridChecked", &gridChecked, &lblChecked},
                 {CheckGroup::Missing, "gridMissing", &gridMissing, &lblMissing},
                 {CheckGroup::Foreign, "gridForeign", &gridForeign, &lblForeign},
                 {CheckGroup::Unknown, "gridUnknown", &gridUnknown, &lblUnknown}};
    int place = 0;
    for (const auto &p : parts) {
        auto *box = new QVBoxLayout;
        *p.label = new QLabel(this);
        (*p.label)->setObjectName(QStringLiteral("lbl") + QLatin1String(p.grid + 4));
        QFont title = WindowFont(16);
        title.setBold(true);
        (*p.label)->setFont(title);
        *p.view = makeGrid(QLatin1String(p.grid), checkGroupCaption(p.group), m_models.at(int(p.group)), this);
        box->addWidget(*p.label);
        box->addWidget(*p.view, 1);
        // Places 0 to 3 become two rows of two: Checked and Missing above, Foreign and Unknown
        // below.
        groups->addLayout(box, place / 2, place % 2);
        ++place;
    }
    column->addLayout(groups, 1);

    auto *buttons = new QHBoxLayout;
    btnPrint = makeButton(QStringLiteral("btnPrint"), QStringLiteral("打印&P"), this);
    btnExport = makeButton(QStringLiteral("btnExport"), QStringLiteral("输出&E"), this);
    btnDrop = makeButton(QStringLiteral("btnDrop"), QStringLiteral("放弃&D"), this);
    btnPause = makeButton(QStringLiteral("btnPause"), QStringLiteral("暂停&S"), this);
    btnFinish = makeButton(QStringLiteral("btnFinish"), QStringLiteral("完成&F"), this);
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnExport);
    buttons->addWidget(btnDrop);
    buttons->addStretch(1);
    buttons->addWidget(btnPause);
    buttons->addWidget(btnFinish);
    column->addLayout(buttons);
    // The button is greyed with the reason in its tip; btnPrintClick() tests the same parameter
    // again.
    if (SystemParams().PrintRpt != 1) {
        btnPrint->setEnabled(false);
        btnPrint->setToolTip(QStringLiteral("系统参数不允许打印"));
    }

    // The slots that can meet an error run through guarded(), since an exception must not leave a
    // slot that Qt calls.
    connect(edtScan, &QLineEdit::returnPressed, this, [this] { guarded([this] { edtScanReturn(); }); });
    connect(chkSound, &QCheckBox::toggled, this, [this](bool on) {
        m_sound->setEnabled(on);
        guarded([this, on] { m_store.setSoundOn(on); });
    });
    connect(btnFinish, &QPushButton::clicked, this, [this] { guarded([this] { btnFinishClick(); }); });
    connect(btnPause, &QPushButton::clicked, this, [this] { guarded([this] { btnPauseClick(); }); });
    connect(btnDrop, &QPushButton::clicked, this, [this] { guarded([this] { btnDropClick(); }); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { guarded([this] { btnPrintClick(); }); });
    connect(btnExport, &QPushButton::clicked, this, [this] { guarded([this] { btnExportClick(); }); });
    // Comes last because it writes to all the labels made above. No shelf has been read yet, so
    // the counts are zero.
    updateCounts();
}

QTableView *TfrmShelfCheck::grid(CheckGroup group) const
{
    switch (group) {
    case CheckGroup::Checked: return gridChecked;
    case CheckGroup::Missing: return gridMissing;
    case CheckGroup::Foreign: return gridForeign;
    // Unknown shares the return below, which also gives the compiler a value for every path.
    case CheckGroup::Unknown: break;
    }
    return gridUnknown;
}

QLabel *TfrmShelfCheck::groupLabel(CheckGroup group) const
{
    switch (group) {
    case CheckGroup::Checked: return lblChecked;
    case CheckGroup::Missing: return lblMissing;
    case CheckGroup::Foreign: return lblForeign;
    case CheckGroup::Unknown: break;
    }
    return lblUnknown;
}

bool TfrmShelfCheck::startNew(const QString &shelfCode)
{
    // Dropped before the shelf is read: a new check replaces the paused one, and if the shelf is
    // gone there is nothing left to resume either.
    m_store.drop(shelfCode);
    if (!m_check->start(shelfCode))
        return false;
    refreshCaption();
    // Saved before the first scan, so that a check closed right away can be resumed too.
    saveCheck();
    return true;
}

bool TfrmShelfCheck::resume(const SavedCheck &saved)
{
    const ShelfChange change = m_check->resume(saved);
    if (change.shelfGone) {
        // The saved check could not be resumed for a shelf that is gone, so it is removed and not
        // offered again.
        m_store.drop(saved.shelfCode);
        return false;
    }
    refreshCaption();
    // The check is already sorted against the present shelf here; the message only explains why
    // groups may differ from those the user left.
    if (!change.isEmpty())
        ShowMessageBox(QStringLiteral("货架%1在盘点开始后已被修改，盘点按货架现在的商品继续。").arg(saved.shelfCode),
                       plat::MB_ICONWARNING, change.inWords());
    return true;
}

void TfrmShelfCheck::refreshCaption()
{
    // trimmed() takes away the blank that would stay behind the code when the shelf has no name.
    setWindowTitle(QStringLiteral("盘点货架－%1 %2").arg(m_check->shelfCode(), m_check->shelfName()).trimmed());
    updateCounts();
}

void TfrmShelfCheck::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, for example when the window is restored
    // after being minimised. Size and place are then left as the user has them.
    if (event->spontaneous())
        return;
    plat::WindowLayout::restore(*this, m_user); // its size as this user left it
    if (plat::Application *app = currentApplication()) {
        if (QWidget *main = app->mainWindow()) {
            // Done after the size has been restored, since centring on the main window needs the
            // final frame.
            QRect frame = frameGeometry();
            frame.moveCenter(main->frameGeometry().center());
            move(frame.topLeft());
        }
    }
    edtScan->setFocus();
}

ShelfRegister *TfrmShelfCheck::liveRegister()
{
    // The register can go away while this window is open. Callers must stop when they get null
    // from here.
    if (m_register)
        return m_register;
    saveCheck(); // what was scanned is kept for the next opening
    return LiveRegister(*this, m_register);
}

void TfrmShelfCheck::edtScanReturn()
{
    const QString typed = edtScan->text();
    // Emptied before the code is handled, so the box is ready for the next scan even if this one
    // fails or brings up a message.
    edtScan->clear();
    scanCode(typed);
}

void TfrmShelfCheck::scanCode(const QString &code)
{
    if (!liveRegister())
        return;
    ScanResult result;
    // The result is filled inside the operation, so after a failure it is still the empty default
    // and must not be shown.
    if (!RunOperation([&] { result = m_check->scan(code); }, kFailed))
        return;
    if (result.kind == ScanKind::Ignored)
        return; // an empty Enter
    signalResult(result, true);
    // Asks the check, not this result: a scan answered from memory also restarts the delay while
    // earlier codes wait, so the look-up keeps waiting for a pause.
    if (m_check->hasPending())
        m_lookUpTimer.start();
    // A misread or a duplicate adds nothing to the scans, so there is nothing new to save. A
    // waiting code does count and is saved with the rest.
    if (result.kind != ScanKind::Misread && result.kind != ScanKind::Duplicate)
        m_saveTimer.start();
}

void TfrmShelfCheck::signalResult(const ScanResult &result, bool sounded)
{
    // Remembered so that pendingResolved() can tell whether a late answer belongs to the scan
    // still on display.
    m_last = result;
    lblResult->setText(result.words());
    m_flash = colorFor(result.kind);
    QPalette palette = edtScan->palette();
    palette.setColor(QPalette::Base, m_flash);
    edtScan->setPalette(palette);
    // Restarted for each result, so a quick second scan keeps its colour for the full 700 ms and
    // is not cut short by the timer of the first.
    m_flashTimer.start();
    if (sounded)
        m_sound->play(result.kind);
}

// If codes 1 and 2 wait and 2 was scanned last, the answer for 1 changes only the lists, and that
// for 2 also brings words, colour and beeps. If a goods of the shelf was scanned after them,
// neither is signalled, because m_last is no longer pending.
void TfrmShelfCheck::pendingResolved(const ScanResult &result)
{
    // The answer of the last scan is signalled as it comes; earlier ones only join their list.
    if (m_last.kind == ScanKind::Pending && plat::codeKey(result.code) == plat::codeKey(m_last.code))
        signalResult(result, true);
}

void TfrmShelfCheck::lookUpNow()
{
    if (!liveRegister())
        return;
    // After a failure the codes go on waiting in the check, and the next scan that gets an answer
    // starts the timer again.
    RunOperation([this] { m_check->lookUpPending(); }, kFailed);
}

void TfrmShelfCheck::updateCounts()
{
    for (CheckGroup group : kCheckGroups) {
        // Unknown codes are counted as single codes, the other groups as kinds of goods.
        const QString unit = group == CheckGroup::Unknown ? QStringLiteral("个") : QStringLiteral("种");
        groupLabel(group)->setText(
            QStringLiteral("%1（%2%3）").arg(checkGroupCaption(group)).arg(m_check->count(group)).arg(unit));
    }
    // The number of registered goods is a sum, since each goods of the shelf is either checked or
    // missing: 3 checked and 5 missing make 8. It stays the same while scanning and changes only
    // when the shelf is read again.
    lblProgress->setText(QStringLiteral("已扫 %1 个；本货架登记 %2 种，已核对 %3 种")
                             .arg(m_check->scanCount())
                             .arg(m_check->count(CheckGroup::Checked) + m_check->count(CheckGroup::Missing))
                             .arg(m_check->count(CheckGroup::Checked)));
}

void TfrmShelfCheck::saveCheck()
{
    // Without a shelf there is nothing to save under. The timer is stopped below because the save
    // it was waiting for has just been done.
    if (m_check->isStarted())
        m_store.save(m_check->snapshot());
    m_saveTimer.stop();
}

void TfrmShelfCheck::btnFinishClick()
{
    ShelfRegister *shelves = liveRegister();
    if (!shelves)
        return;
    // The comparison needs every scan in its group. If the look-up fails, the window stays open
    // with the codes still waiting, and the user can press the button again.
    if (!RunOperation([this] { m_check->lookUpPending(); }, kFailed))
        return;
    TfrmCheckDiff diff(m_check, shelves, m_grant, this);
    diff.exec();
    switch (diff.outcome()) {
    case TfrmCheckDiff::Outcome::Fixed:
        // The check has served its purpose, so the saved copy goes. m_closing is set before
        // accept() so that a close event does not write it back.
        m_store.drop(m_check->shelfCode());
        m_closing = true;
        accept();
        break;
    case TfrmCheckDiff::Outcome::Reloaded:
        // Another workstation changed the shelf: the lists show the check against it now.
        saveCheck();
        // The last answer was given against the shelf as it was before and may no longer hold.
        lblResult->clear();
        break;
    case TfrmCheckDiff::Outcome::Cancelled: break;
    }
    // Reached after a reload or a cancel, where scanning goes on; after accept() it has no effect
    // that matters.
    edtScan->setFocus();
}

void TfrmShelfCheck::btnPauseClick()
{
    // Saved before anything closes: if this throws, the lines below are skipped and the window
    // stays open with its scans.
    saveCheck();
    m_closing = true;
    QDialog::reject();
}

void TfrmShelfCheck::btnDropClick()
{
    if (!ConfirmBox(QStringLiteral("确定放弃货架%1的本次盘点吗？").arg(m_check->shelfCode())))
        return;
    m_store.drop(m_check->shelfCode());
    // The class's own reject() would save the check that has just been dropped. Calling
    // QDialog::reject() passes it by, and m_closing keeps closeEvent() from saving as well.
    m_closing = true;
    QDialog::reject();
}

void TfrmShelfCheck::done(int result)
{
    // accept() and reject() of QDialog both end in done(), so the layout is kept whichever way the
    // window closes.
    plat::WindowLayout::save(*this, m_user);
    QDialog::done(result);
}

void TfrmShelfCheck::reject()
{
    // Escape arrives here and counts as a pause: the check is saved without a question. With
    // m_closing set, the check has been saved or dropped already.
    if (!m_closing)
        guarded([this] { saveCheck(); });
    m_closing = true;
    QDialog::reject();
}

void TfrmShelfCheck::closeEvent(QCloseEvent *event)
{
    if (!m_closing)
        guarded([this] { saveCheck(); });
    // QDialog::closeEvent() calls reject() on a visible dialog. Setting the flag first means the
    // check is saved once and not a second time there.
    m_closing = true;
    QDialog::closeEvent(event);
}

void TfrmShelfCheck::fillResult(plat::DataList &head, plat::DataList &rows) const
{
    // Without a library connection the lists are filled all the same, with an empty database name.
    const QString database = LibraryConnection() ? LibraryConnection()->databaseName() : QString();
    head.setDatabaseName(database);
    rows.setDatabaseName(database);
    const QString started = m_check->started().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    QStringList counts;
    // Gives one text for the head of the report, such as "已核对 12，未扫到 3，不属于本货架 1，未知条码 0".
    for (CheckGroup group : kCheckGroups)
        counts << QStringLiteral("%1 %2").arg(checkGroupCaption(group)).arg(m_check->count(group));
    head.openOnRows({QStringLiteral("ShelfCode"), QStringLiteral("ShelfName"), QStringLiteral("CheckUser"),
                     QStringLiteral("Started"), QStringLiteral("Printed"), QStringLiteral("Counts")},
                    {{m_check->shelfCode(), m_check->shelfName(), m_user, started,
                      QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")), counts.join(QStringLiteral("，"))}});
    QVector<QVector<QVariant>> table;
    for (CheckGroup group : kCheckGroups) {
        for (int r = 0; r < m_check->count(group); ++r) {
            // goodsAt() throws for this group, so the scanned code is put in the column of the
            // goods code and the goods' other columns stay blank.
            if (group == CheckGroup::Unknown) {
                table.append({checkGroupCaption(group), m_check->unknownAt(r).code, QString(), QString(), QString(), QString(),
                              m_user, started});
                continue;
            }
            const CheckGoods &g = m_check->goodsAt(group, r);
            // The eight values must stand in the order of resultFields(). The shelf column is
            // filled only for foreign goods, where it tells the user where they belong.
            table.append({checkGroupCaption(group), g.inCode, g.fname, g.barcode, g.specs,
                          group == CheckGroup::Foreign ? CheckGroupModel::goodsText(g, QStringLiteral("Shelves")) : QString(),
                          m_user, started});
        }
    }
    rows.openOnRows(resultFields(), std::move(table));
}

QStringList TfrmShelfCheck::resultFields()
{
    // Fields and titles are matched by position, so resultTitles() must change with this list.
    // Printing takes the first six as columns; the last two are the same in every row and stand in
    // the report's header instead.
    return {QStringLiteral("GroupName"), QStringLiteral("InCode"), QStringLiteral("fname"), QStringLiteral("barcode"),
            QStringLiteral("specs"), QStringLiteral("Shelves"), QStringLiteral("CheckUser"), QStringLiteral("Started")};
}

QStringList TfrmShelfCheck::resultTitles()
{
    return {QStringLiteral("分组"), QStringLiteral("商品编码/条码"), QStringLiteral("商品名称"), QStringLiteral("商品条码"),
            QStringLiteral("规格"), QStringLiteral("所在货架"), QStringLiteral("盘点人"), QStringLiteral("开始时间")};
}

void TfrmShelfCheck::btnPrintClick()
{
    if (!liveRegister() || SystemParams().PrintRpt != 1)
        return;
    static const int kinds[] = {1, 2, 3}; // preview, print dialog, PDF, by PrtRptMode
    const int mode = SystemParams().PrtRptMode;
    // Tested before the mode is used as an index: 0, 1 and 2 lead to kinds 1, 2 and 3, and with
    // another value nothing is printed.
    if (mode < 0 || mode > 2)
        return;
    // Waiting codes are in no group yet and would be absent from the printed lists.
    if (!RunOperation([this] { m_check->lookUpPending(); }, kFailed))
        return;
    // The result as two data sets: the check above the table, the four groups in it.
    plat::DataList head, rows;
    fillResult(head, rows);
    const QStringList fields = resultFields(), titles = resultTitles();
    ReportDefaults d;
    d.title = kReportBaseName;
    d.header = {{QStringLiteral("ShelfCode"), QStringLiteral("货架编号")}, {QStringLiteral("ShelfName"), QStringLiteral("货架名称")},
                {QStringLiteral("CheckUser"), QStringLiteral("盘点人")},  {QStringLiteral("Started"), QStringLiteral("开始时间")},
                {QStringLiteral("Printed"), QStringLiteral("打印时间")},  {QStringLiteral("Counts"), QStringLiteral("数量")}};
    // One width for each of the first six fields; the loop below reads the three lists side by
    // side.
    const double widths[] = {28, 34, 50, 34, 20, 24};
    for (int c = 0; c < 6; ++c)
        d.columns.append({fields.at(c), titles.at(c), widths[c]});
    RunReport(kinds[mode], QStringLiteral("0"), kReportBaseName, 0, &head, &rows, {}, d);
    edtScan->setFocus();
}

void TfrmShelfCheck::btnExportClick()
{
    // The test stops at a missing register, so no look-up is tried without one. As for printing, a
    // failed look-up ends the export instead of giving incomplete groups.
    if (!liveRegister() || !RunOperation([this] { m_check->lookUpPending(); }, kFailed))
        return;
    plat::DataList head, rows;
    // Fills both lists, but only the rows are exported. Who checked and when the check began are
    // still included, as columns of each row.
    fillResult(head, rows);
    ExportSource source;
    source.list = &rows;
    const QStringList titles = resultTitles();
    for (int c = 0; c < titles.size(); ++c) {
        source.columns.append({titles.at(c), false, QString()});
        // The field index equals the column's place, because titles and fields have the same
        // order.
        source.fields.append(c);
    }
    ExportRows(source, QStringLiteral("%1 %2").arg(kReportBaseName, m_check->shelfCode()), this);
    edtScan->setFocus();
}

} // namespace vorbel
