#include "sp_shelf_assign.h"

#include "host_link/host_share_block.h"
#include "host_link/system_params.h"
#include "platform/application.h"

#include <QMdiArea>
#include <QToolButton>

namespace vorbel {
namespace {
QPointer<TfrmSpShelfAssign> currentWindow;
TDestroyCallback pendingCallback = nullptr;

QString &designUser()
{
    static QString code = [] {
        const QString configured = qEnvironmentVariable("VORBEL_REPORT_DESIGN_USER");
        return configured.isEmpty() ? QStringLiteral("QUILT") : configured;
    }();
    return code;
}
} // namespace

TfrmSpShelfAssign *frmSpShelfAssign() { return currentWindow; }
void setFrmSpShelfAssign(TfrmSpShelfAssign *window) { currentWindow = window; }
TDestroyCallback &PendingDestroyCallback() { return pendingCallback; }
QString ReportDesignUserCode() { return designUser(); }
void setReportDesignUserCode(const QString &code) { designUser() = code; }

TfrmSpShelfAssign::TfrmSpShelfAssign(QWidget *parent) : TfrmTemplateFX(parent)
{
    setObjectName(QStringLiteral("frmSpShelfAssign"));
    setWindowTitle(QStringLiteral("货架－商品对照"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(756, 461);
    images() = ToolPictures(22);

    TBtnQuery->setText(QStringLiteral("刷新&Q"));
    TBtnQuery->setToolTip(QStringLiteral("刷新Alt+Q"));
    setToolPicture(TBtnQuery, 18);
    TBtnRefresh->setText(QStringLiteral("分配&B"));
    TBtnRefresh->setToolTip(QStringLiteral("分配ALT+B"));
    setToolPicture(TBtnRefresh, 20);
    setToolItemVisible(TBtnRefresh, false);
    setToolItemVisible(TBtnSep8, false);
    TBtnRpt = addToolButton(QStringLiteral("TBtnRpt"), QStringLiteral("设计&R"), QString(), 21, true);
    ToolButton2 = addToolSeparator(QStringLiteral("ToolButton2"));

    setStatusPanel(1, QStringLiteral("未分配销售部门的商品"), 100);
    // Taken at creation as well as on show: a window created while the host's main window is
    // hidden is not shown yet, and must still call the host back when it goes.
    takeDestroyCallback();
}

void TfrmSpShelfAssign::takeDestroyCallback()
{
    if (PendingDestroyCallback()) {
        m_destroyCallback = PendingDestroyCallback();
        PendingDestroyCallback() = nullptr;
    }
}

TfrmSpShelfAssign::~TfrmSpShelfAssign()
{
    if (m_destroyCallback)
        m_destroyCallback(this, this);
}

void TfrmSpShelfAssign::FormShow()
{
    TfrmTemplateFX::FormShow();
    takeDestroyCallback();
    m_userCode = ReadHostShareField(kUserCodeOffset, kUserCodeWidth);
    LoadSystemParams();
    TBtnRpt->setEnabled(m_userCode.toUpper() == ReportDesignUserCode().toUpper() && SystemParams().PrintRpt == 1);
}

void TfrmSpShelfAssign::FormClose()
{
    if (currentWindow == this)
        currentWindow = nullptr;
}

TfrmSpShelfAssign *CreateSpShelfAssign(plat::Application *owner)
{
    auto *window = new TfrmSpShelfAssign;
    if (owner) {
        owner->own(window);
        if (QMdiArea *area = owner->mdiArea()) {
            area->addSubWindow(window);
        }
    }
    window->show();
    return window;
}

} // namespace vorbel
