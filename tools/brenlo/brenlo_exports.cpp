// The entries of the grid-tools library (brenlo.h). Each one runs its dialog to the end and
// never lets an exception out: a failure is told to the user here and returned as null (or 0).

#include "brenlo.h"

#include "column_dialog.h"
#include "filter_dialog.h"
#include "locate_dialog.h"
#include "select_grid_dialog.h"
#include "select_statement.h"
#include "tool_dialog.h"
#include "tool_text.h"

#include "platform/application.h"
#include "platform/database.h"
#include "platform/db_grid.h"
#include "platform/error.h"
#include "platform/host_share.h"
#include "platform/shared_memory.h"

#include <QByteArray>
#include <QPointer>
#include <functional>
#include <memory>

using namespace brenlo;

namespace {

// The application object of the call that runs (its messages go through it).
QPointer<plat::Application> callApplication;
// The text last returned: it stays valid until the next call or until the library goes.
QByteArray lastResult;

void beginCall(void *application)
{
    callApplication = static_cast<plat::Application *>(application);
}

void reportFailure()
{
    ShowToolMessage(callApplication, plat::messageOf(std::current_exception()), plat::MB_ICONERROR);
}

const char *runTextTool(void *application, const std::function<QString()> &work) noexcept
{
    beginCall(application);
    try {
        lastResult = work().toUtf8();
        return lastResult.constData();
    } catch (...) {
        try {
            reportFailure();
        } catch (...) {
            // A message box that fails has no one left to tell.
        }
        return nullptr;
    }
}

plat::DbGrid &gridOf(void *grid)
{
    if (!grid)
        throw plat::Error(text("没有指定表格！"));
    return *static_cast<plat::DbGrid *>(grid);
}

struct HostLogin {
    QString alias;
    QString password;
};

// The database login that the host publishes in its share block (which it created before it
// loaded anything). The block is read as it is now, so one that shrank is an error, not a fault.
HostLogin readHostLogin()
{
    plat::SharedMemory block;
    if (!block.openExisting(plat::hostshare::kName))
        throw plat::Error(text("无法打开主程序的共享内存！"));
    QByteArray image;
    plat::hostshare::Login fields;
    if (!block.read(0, plat::hostshare::kSize, image) || !plat::hostshare::readLogin(image, fields))
        throw plat::Error(text("无法读取主程序的共享内存！"));
    block.close();
    return HostLogin{fields.alias, fields.password};
}

QString selectRow(const QString &tablePart, const QString &fieldList, const QString &titleList)
{
    const SelectStatement statement = BuildSelectStatement(tablePart, fieldList);
    if (!statement.ok())
        throw plat::Error(statement.error);
    QStringList titles = titleList.split(QLatin1Char('|'));
    for (int i = 0; i < statement.fields.size(); ++i) {
        if (i >= titles.size())
            titles << statement.fields.at(i);
        else if (titles.at(i).isEmpty())
            titles[i] = statement.fields.at(i);
    }
    titles = titles.mid(0, statement.fields.size());

    const HostLogin login = readHostLogin();
    // The caller's connection when one is open under the alias; else one of our own for this
    // call (declared before the query, so the query goes first).
    std::unique_ptr<plat::Connection> own;
    QString databaseName = login.alias;
    if (!plat::Connection::byName(login.alias)) {
        own = std::make_unique<plat::Connection>();
        own->setHandleShared(true);
        own->setAliasName(login.alias);
        own->setLoginPrompt(false);
        own->setParam(text("Password"), login.password);
        own->setKeepConnection(false);
        own->setDatabaseName(text("BrenloSelectGrid"));
        own->open();
        databaseName = own->databaseName();
    }
    plat::Query query;
    query.setDatabaseName(databaseName);
    query.setSql(statement.text);
    try {
        query.open();
    } catch (const plat::Error &e) {
        throw plat::Error(text("读取数据失败！") + e.message());
    }

    plat::Application *app = callApplication;
    SelectGridDialog dialog(titles, query.rows(), app ? app->activeOwner() : nullptr);
    query.close();
    own.reset();
    return dialog.exec() == QDialog::Accepted ? dialog.resultText() : QString();
}

} // namespace

extern "C" BRENLO_API const char *BRENLO_CALL xtShowGridEhLocate(void *application, void *grid)
{
    return runTextTool(application, [grid] {
        plat::DbGrid &g = gridOf(grid);
        LocateDialog dialog(g, g.window());
        CenterOver(dialog, &g);
        return dialog.exec() == QDialog::Accepted ? dialog.resultText() : QString();
    });
}

extern "C" BRENLO_API const char *BRENLO_CALL xtShowGridEhFilter(void *application, void *grid)
{
    return runTextTool(application, [grid] {
        plat::DbGrid &g = gridOf(grid);
        FilterDialog dialog(g, callApplication, g.window());
        CenterOver(dialog, &g);
        return dialog.exec() == QDialog::Accepted ? dialog.resultText() : QString();
    });
}

extern "C" BRENLO_API const char *BRENLO_CALL xtShowSelectGrid(void *application, const char *tablePart,
                                                               const char *fieldList, const char *titles,
                                                               int /*reserved*/)
{
    return runTextTool(application, [=] {
        return selectRow(QString::fromUtf8(tablePart ? tablePart : ""), QString::fromUtf8(fieldList ? fieldList : ""),
                         QString::fromUtf8(titles ? titles : ""));
    });
}

extern "C" BRENLO_API int BRENLO_CALL xtSelGridEhColumn(void *application, void *grid)
{
    const char *done = runTextTool(application, [grid] {
        plat::DbGrid &g = gridOf(grid);
        ColumnDialog dialog(g, callApplication, g.window());
        CenterOver(dialog, &g);
        dialog.exec();
        return QString();
    });
    return done ? 1 : 0;
}

extern "C" BRENLO_API void BRENLO_CALL SetOldApplication(void)
{
    callApplication = nullptr;
}
