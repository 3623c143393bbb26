#include "host_window.h"

#include "db/demo_database.h"
#include "host_link/host_share_block.h"
#include "platform/counted_text.h"
#include "platform/database.h"
#include "platform/error.h"
#include "platform/gbk.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QMdiArea>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <cstdio>
#include <cstring>

namespace host {
namespace {
// The host's application object. While the host takes a picture nobody is there to answer a
// message box: it is written to the standard error stream and answered as its default.
class HostApplication : public plat::Application {
public:
    HostApplication(const QString &title, QMdiArea *area, bool unattended)
        : plat::Application(title, area), m_unattended(unattended) {}

    int messageBox(const QString &text, const QString &caption, unsigned short style) override
    {
        if (!m_unattended)
            return plat::Application::messageBox(text, caption, style);
        std::fprintf(stderr, "[%s] %s\n", caption.toLocal8Bit().constData(), text.toLocal8Bit().constData());
        return (style & 0x0F) == plat::MB_YESNO ? plat::IDYES : plat::IDOK;
    }

private:
    bool m_unattended;
};

HostWindow *instance = nullptr;
const QString kDemoAlias = QStringLiteral("ZELDEMO");

TRightFlag flagFrom(const QString &rights, int index)
{
    TRightFlag f{0, 0};
    if (index < rights.size()) {
        f.length = 1;
        f.letter = char(rights.at(index).toLatin1());
    }
    return f;
}

QString readPassword(const HostOptions &options, QString &error)
{
    if (!options.passwordFile.isEmpty()) {
        QFile f(options.passwordFile);
        if (!f.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("Cannot read the password file %1").arg(options.passwordFile);
            return QString();
        }
        return QString::fromUtf8(f.readLine()).trimmed();
    }
    return qEnvironmentVariable("VORBEL_DB_PASSWORD");
}
} // namespace

HostWindow::HostWindow(const HostOptions &options) : m_options(options)
{
    instance = this;
    setWindowTitle(QStringLiteral("零售连锁后台管理系统（演示）"));
    resize(1024, 680);
    m_area = new QMdiArea(this);
    m_area->setObjectName(QStringLiteral("mdiArea"));
    setCentralWidget(m_area);
    m_app = std::make_unique<HostApplication>(QStringLiteral("零售连锁后台管理系统"), m_area, !options.picture.isEmpty());

    QMenu *work = menuBar()->addMenu(QStringLiteral("业务(&W)"));
    QAction *shelf = work->addAction(QStringLiteral("货架－商品对照(&S)"));
    shelf->setObjectName(QStringLiteral("actShelfGoods"));
    connect(shelf, &QAction::triggered, this, [this] {
        QString error;
        if (!openShelfWindow(error))
            QMessageBox::critical(this, windowTitle(), error);
    });
    QAction *query = work->addAction(QStringLiteral("查询条件(&Q)..."));
    query->setObjectName(QStringLiteral("actQueryDialog"));
    connect(query, &QAction::triggered, this, &HostWindow::openQueryDialog);
    work->addSeparator();
    QAction *quit = work->addAction(QStringLiteral("退出(&X)"));
    connect(quit, &QAction::triggered, this, &QWidget::close);

    QMenu *windows = menuBar()->addMenu(QStringLiteral("窗口(&N)"));
    connect(windows->addAction(QStringLiteral("层叠(&C)")), &QAction::triggered, m_area, &QMdiArea::cascadeSubWindows);
    connect(windows->addAction(QStringLiteral("平铺(&T)")), &QAction::triggered, m_area, &QMdiArea::tileSubWindows);
    connect(windows->addAction(QStringLiteral("全部关闭(&A)")), &QAction::triggered, m_area, &QMdiArea::closeAllSubWindows);
    statusBar()->showMessage(QStringLiteral("就绪"));
}

HostWindow::~HostWindow()
{
    shutdown();
    instance = nullptr;
}

void HostWindow::publishLogin(const QString &alias, const QString &password)
{
    // A block left behind by a crashed host is taken over and written anew.
    if (!m_block.openExisting(vorbel::kHostShareBlockName))
        m_block.create(vorbel::kHostShareBlockName, vorbel::kHostShareBlockSize, plat::SharedMemory::platformId());
    unsigned char *p = m_block.map(vorbel::kHostShareBlockSize);
    if (!p)
        return;
    std::memset(p, 0, vorbel::kHostShareBlockSize);
    plat::gbk::writeFixedField(p, vorbel::kDbPasswordOffset, vorbel::kDbPasswordWidth, password);
    plat::gbk::writeFixedField(p, vorbel::kDbAliasOffset, vorbel::kDbAliasWidth, alias);
    plat::gbk::writeFixedField(p, vorbel::kUserCodeOffset, vorbel::kUserCodeWidth, m_options.userCode);
}

bool HostWindow::start(QString &error)
{
    QString alias = m_options.odbcAlias;
    if (alias.isEmpty()) {
        const QString file = QFileInfo(m_options.databaseFile).absoluteFilePath();
        if (m_options.demo && !vorbel::demo::createDemoDatabase(file, {}, &error))
            return false;
        if (!QFileInfo::exists(file)) {
            error = QStringLiteral("Database file not found: %1 (use --demo to create the demo database)").arg(file);
            return false;
        }
        alias = kDemoAlias;
        plat::aliases::define(alias, {plat::AliasDefinition::Kind::Sqlite, file});
    } else if (!plat::aliases::find(alias)) {
        plat::aliases::define(alias, {plat::AliasDefinition::Kind::Odbc, alias});
    }
    QString passwordError;
    const QString password = readPassword(m_options, passwordError);
    if (!passwordError.isEmpty()) {
        error = passwordError;
        return false;
    }
    if (m_options.demo && !m_options.odbcAlias.isEmpty()) {
        // The demo on the alias's database: tables and data where there are none yet.
        const plat::AliasDefinition def = *plat::aliases::find(alias);
        const bool made = def.kind == plat::AliasDefinition::Kind::Odbc
            ? vorbel::demo::createDemoDataOnOdbc(def.target, password, {}, &error)
            : vorbel::demo::createDemoDatabase(def.target, {}, &error);
        if (!made)
            return false;
    }
    publishLogin(alias, password);

    if (!m_vorbel.load(QStringLiteral("Vorbel.dll"))) {
        error = QStringLiteral("Vorbel.dll: %1").arg(m_vorbel.errorText());
        return false;
    }
    m_callForm = m_vorbel.resolveAs<decltype(&CallFormSpShelfAssign)>("CallFormSpShelfAssign");
    m_setOldApplication = m_vorbel.resolveAs<decltype(&SetOldApplication)>("SetOldApplication");
    if (!m_callForm || !m_setOldApplication) {
        error = QStringLiteral("Vorbel.dll does not export CallFormSpShelfAssign and SetOldApplication");
        return false;
    }
    return true;
}

void *HostWindow::openShelfWindow(QString &error)
{
    if (!m_callForm) {
        error = QStringLiteral("Vorbel.dll is not loaded");
        return nullptr;
    }
    TGrantCtrl grant;
    std::memset(&grant, 0, sizeof grant);
    grant.GrantText = plat::text::create(m_options.userCode.toLatin1());
    grant.AddRight = flagFrom(m_options.rights, 0);
    grant.EditRight = flagFrom(m_options.rights, 1);
    grant.DeleteRight = flagFrom(m_options.rights, 2);
    void *window = nullptr;
    try {
        window = m_callForm(m_app.get(), &HostWindow::windowDestroyed, grant, 0);
    } catch (...) {
        error = plat::messageOf(std::current_exception());
    }
    plat::text::release(grant.GrantText);
    return window;
}

void HostWindow::openQueryDialog()
{
    auto execute = m_vorbel.resolveAs<decltype(&ExecuteQueryDialog)>("ExecuteQueryDialog");
    if (!execute) {
        QMessageBox::information(this, windowTitle(), QStringLiteral("This build of Vorbel has no query-condition dialog entry."));
        return;
    }
    QByteArray text(65536, '\0');
    if (execute("goods", text.data(), int(text.size())))
        QMessageBox::information(this, windowTitle(), QStringLiteral("查询条件:\n%1").arg(QString::fromUtf8(text.constData())));
}

void HostWindow::windowDestroyed(void *window, void *sameWindow)
{
    Q_UNUSED(sameWindow);
    if (instance && instance->statusBar())
        instance->statusBar()->showMessage(QStringLiteral("窗口已关闭 (0x%1)").arg(quintptr(window), 0, 16));
}

void HostWindow::closeEvent(QCloseEvent *event)
{
    m_area->closeAllSubWindows();
    if (!m_area->subWindowList().isEmpty()) {
        event->ignore(); // a window refused to close
        return;
    }
    QMainWindow::closeEvent(event);
}

void HostWindow::shutdown()
{
    // Windows first (their destroy callbacks run), then the library, then the block.
    m_app.reset();
    m_vorbel.free();
    m_block.unmap();
    const bool ours = m_block.createdHere();
    m_block.close();
    if (!ours)
        plat::SharedMemory::remove(vorbel::kHostShareBlockName);
}

} // namespace host
