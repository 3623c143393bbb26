#include "host_window.h"

#include "db/demo_database.h"
#include "platform/counted_text.h"
#include "platform/database.h"
#include "platform/error.h"
#include "platform/gbk.h"
#include "platform/host_share.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QMdiArea>
#include <QMenuBar>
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
            m_app->messageBox(error, windowTitle(), plat::MB_ICONERROR);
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

bool HostWindow::publishLogin(const QString &alias, const QString &password, QString &error)
{
    namespace hs = plat::hostshare;
    // Our user's live block (another host of this user) is written anew; a block left behind
    // by a host that was killed is replaced; one that another user could read is refused.
    if (!m_block.create(hs::kName, hs::kSize, plat::SharedMemory::platformId())) {
        error = m_block.status() == plat::SharedMemory::Status::Refused
            ? QStringLiteral("The share block %1 belongs to another user or is open to others: refused").arg(hs::kName)
            : QStringLiteral("Cannot create the share block %1").arg(hs::kName);
        return false;
    }
    unsigned char *p = m_block.map(hs::kSize);
    if (!p) {
        error = QStringLiteral("Cannot map the share block %1").arg(hs::kName);
        return false;
    }
    std::memset(p, 0, hs::kSize);
    // A value that does not fit its field would reach the library cut: refused instead.
    QString tooLong;
    if (!hs::writeLogin(p, {password, alias, m_options.userCode}, &tooLong)) {
        std::memset(p, 0, hs::kSize);
        error = QStringLiteral("%1 is too long for the share block").arg(tooLong);
        return false;
    }
    return true;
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
    if (!publishLogin(alias, password, error))
        return false;
    // Set up, not opened: the host connects when it first runs a statement of its own.
    m_connection.setAliasName(alias);
    m_connection.setDatabaseName(QStringLiteral("VORBEL_HOST"));
    m_connection.setParam(QStringLiteral("Password"), password);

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
        m_app->messageBox(QStringLiteral("This build of Vorbel has no query-condition dialog entry."), windowTitle(), plat::MB_ICONINFORMATION);
        return;
    }
    QByteArray text(65536, '\0'); // a condition that does not fit comes back as 0, never cut
    if (!execute("goods", text.data(), int(text.size())))
        return;
    // The condition is SQL for a statement of the host's own (it begins with " and " and may
    // end with an ordering), never a text for the user: the demo shows what it selects.
    try {
        m_connection.open();
        plat::Query goods;
        goods.setDatabaseName(m_connection.databaseName());
        goods.setSql(QStringLiteral("select incode, fname from goods where 1=1 ") + QString::fromUtf8(text.constData()));
        goods.open();
        QStringList lines{QStringLiteral("符合条件的商品共 %1 种").arg(goods.recordCount())};
        for (goods.first(); !goods.eof() && lines.size() <= 10; goods.next())
            lines << goods.field(QStringLiteral("incode")).asString() + QStringLiteral("  ") + goods.field(QStringLiteral("fname")).asString();
        m_app->messageBox(lines.join(QLatin1Char('\n')), windowTitle(), plat::MB_ICONINFORMATION);
    } catch (const plat::Error &e) {
        m_app->messageBox(QStringLiteral("查询条件有误！") + e.message(), windowTitle(), plat::MB_ICONERROR);
    }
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
    // Windows first (their destroy callbacks run), then the library, then the block, which
    // goes away only when no other host of this user holds it any more.
    m_app.reset();
    m_vorbel.free();
    m_block.unmap();
    m_block.close();
}

} // namespace host
