#pragma once
// The demo host's main window: a multiple-document interface that loads Vorbel and opens its
// shelf–goods window through the library's export.

#include "host_link/vorbel.h"
#include "host_options.h"
#include "platform/database.h"
#include "platform/application.h"
#include "platform/library_loader.h"
#include "platform/shared_memory.h"

#include <QMainWindow>
#include <memory>

class QMdiArea;

namespace host {

class HostWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit HostWindow(const HostOptions &options);
    ~HostWindow() override;

    // Publishes the login in the share block and loads Vorbel; false with the reason in `error`.
    bool start(QString &error);
    // Opens a shelf–goods window through the export; the window, or nullptr with `error` set.
    void *openShelfWindow(QString &error);
    // Opens the query-condition dialog for the goods and shows the condition it returns.
    void openQueryDialog();
    plat::Application *application() const { return m_app.get(); }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool publishLogin(const QString &alias, const QString &password, QString &error);
    void shutdown();
    static void windowDestroyed(void *window, void *sameWindow);

    HostOptions m_options;
    QMdiArea *m_area = nullptr;
    std::unique_ptr<plat::Application> m_app;
    plat::SharedMemory m_block;
    plat::Library m_vorbel;
    decltype(&CallFormSpShelfAssign) m_callForm = nullptr;
    decltype(&SetOldApplication) m_setOldApplication = nullptr;
    // The host's own connection for the statements it builds with the query-condition text.
    plat::Connection m_connection;
};

} // namespace host
