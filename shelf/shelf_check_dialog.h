#pragma once
// The shelf check "盘点货架": the user walks the current shelf of the shelf–goods window with a
// hand scanner. A scanner types the code and Enter into the scan box, which always has the
// focus; each scan is sorted at once into one of four live lists ("已核对", "未扫到",
// "不属于本货架", "未知条码") and signalled by a colour flash of the box, a short sound (which
// the user can switch off) and the result in large words beside it.
//
// "完成&F" shows the differences and fixes the shelf in one register operation; "暂停&S" (or
// closing the dialog) keeps the check for later, per user and shelf; "放弃&D" drops it;
// "打印&P" prints the result through the report library, "输出&E" writes it to an .xlsx or
// .csv file. Enter scans here: the dialog does not move the focus on Enter as the other
// dialogs do. User-interface thread only.

#include "host_link/grant.h"
#include "shelf_check.h"
#include "shelf_check_store.h"

#include <QColor>
#include <QDialog>
#include <QPointer>
#include <QTimer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace plat { class DataList; }

namespace vorbel {

class CheckGroupModel;
class ShelfRegister;

// The signal of a scan in sound: one short beep for a goods checked, two for a repeated scan,
// three for anything that needs a look (out of place, unknown, misread), none while a code is
// being looked up. The system bell is the sound.
class ScanSound : public QObject {
    Q_OBJECT
public:
    explicit ScanSound(QObject *parent = nullptr) : QObject(parent) {}
    static int beepsFor(ScanKind kind);
    void setEnabled(bool on) { m_enabled = on; }
    bool isEnabled() const { return m_enabled; }
    void play(ScanKind kind);

signals:
    // Each signal sounded, with its number of beeps.
    void sounded(int beeps);

private:
    bool m_enabled = true;
};

class TfrmShelfCheck : public QDialog {
    Q_OBJECT
public:
    // Waiting this long after a scan of a code not on the shelf sends the look-up of every code
    // waiting: a scanner that pauses gets its answer at once, a fast one costs a statement per batch.
    static constexpr int kLookUpDelayMs = 150;
    // A check is kept this long after the last scan, so a crash loses at most a few scans.
    static constexpr int kSaveDelayMs = 3000;

    TfrmShelfCheck(ShelfRegister *shelves, const GrantCopy &grant, const QString &user, QWidget *parent = nullptr);
    ~TfrmShelfCheck() override;

    // Starts the check of `shelfCode` anew (a kept one is dropped), or resumes the kept one; a
    // resumed check of a shelf changed since it began says so. False when the shelf is gone.
    bool startNew(const QString &shelfCode);
    bool resume(const SavedCheck &saved);

    ShelfCheck *check() const { return m_check; }
    const ScanResult &lastResult() const { return m_last; }
    // The colour the scan box flashed for the last scan (invalid once it faded).
    QColor flashColor() const { return m_flash; }
    static QColor colorFor(ScanKind kind);
    ScanSound *sound() const { return m_sound; }
    const ShelfCheckStore &store() const { return m_store; }

    // Scans a code as the scanner types it.
    void scanCode(const QString &code);
    // Keeps the check for later.
    void saveCheck();
    // Esc or the close box: the check is paused, kept for later.
    void reject() override;

    QLineEdit *edtScan = nullptr;
    QLabel *lblResult = nullptr;
    QLabel *lblProgress = nullptr;
    QCheckBox *chkSound = nullptr;
    QTableView *gridChecked = nullptr;
    QTableView *gridMissing = nullptr;
    QTableView *gridForeign = nullptr;
    QTableView *gridUnknown = nullptr;
    QLabel *lblChecked = nullptr;
    QLabel *lblMissing = nullptr;
    QLabel *lblForeign = nullptr;
    QLabel *lblUnknown = nullptr;
    QPushButton *btnPrint = nullptr;  // 打印&P
    QPushButton *btnExport = nullptr; // 输出&E: the result to an .xlsx or .csv file
    QPushButton *btnDrop = nullptr;   // 放弃&D
    QPushButton *btnPause = nullptr;  // 暂停&S
    QPushButton *btnFinish = nullptr; // 完成&F

    QTableView *grid(CheckGroup group) const;
    QLabel *groupLabel(CheckGroup group) const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Every way out keeps the dialog's size for the next opening.
    void done(int result) override;

private:
    void buildWindow();
    void edtScanReturn();
    void signalResult(const ScanResult &result, bool sounded);
    void pendingResolved(const ScanResult &result);
    void lookUpNow();
    void updateCounts();
    void btnFinishClick();
    void btnPauseClick();
    void btnDropClick();
    void btnPrintClick();
    void btnExportClick();
    // The result as the printout and the export show it: the check (one row), the four groups.
    void fillResult(plat::DataList &head, plat::DataList &rows) const;
    static QStringList resultFields();
    static QStringList resultTitles();
    // The register while its window lives; otherwise the check is kept, the user told and the
    // dialog closed.
    ShelfRegister *liveRegister();
    void refreshCaption();

    QPointer<ShelfRegister> m_register;
    GrantCopy m_grant;
    ShelfCheckStore m_store;
    QString m_user;
    ShelfCheck *m_check = nullptr;
    ScanSound *m_sound = nullptr;
    QList<CheckGroupModel *> m_models;
    ScanResult m_last;
    QColor m_flash;
    QTimer m_lookUpTimer;
    QTimer m_saveTimer;
    QTimer m_flashTimer;
    bool m_closing = false;
};

} // namespace vorbel
