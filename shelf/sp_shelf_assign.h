#pragma once
// The shelf–goods window: the shelves on the left, the goods of the selected shelf on the right.

#include "framework/template_fx.h"
#include "host_link/grant.h"
#include "host_link/vorbel.h"

#include <QPointer>
#include <QString>

namespace plat { class Application; }

namespace vorbel {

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

    QToolButton *TBtnRpt = nullptr;
    QWidget *ToolButton2 = nullptr;

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void takeDestroyCallback();

    GrantCopy m_grant;
    TDestroyCallback m_destroyCallback = nullptr;
    QString m_userCode;
};

// Creates the window as a child window of the application's main window and shows it; the
// application object owns it and frees it, at the latest when it is destroyed itself.
TfrmSpShelfAssign *CreateSpShelfAssign(plat::Application *owner);

// The current shelf–goods window: set by the exported call, cleared when that window closes.
TfrmSpShelfAssign *frmSpShelfAssign();
void setFrmSpShelfAssign(TfrmSpShelfAssign *window);

// The host's callback of the latest exported call, until a window takes it over.
TDestroyCallback &PendingDestroyCallback();

// The user code whose holder may design reports (compared without regard to case).
QString ReportDesignUserCode();
void setReportDesignUserCode(const QString &code);

} // namespace vorbel
