/*
 * Cuts the folder from the executable's path and puts folder and file name together, working on
 * the text alone.
 */
#include "file_utils.h"

#include "host_link/current_application.h"

#include <QCoreApplication>

namespace vorbel {

QString ExeDir()
{
    const plat::Application *app = currentApplication();
    const QString exe = app ? app->exeName() : QCoreApplication::applicationFilePath();
    const qsizetype p = exe.lastIndexOf(kPathSeparator);
    if (p < 0)
        return QString();
    // "/app" gives "/" and "C:/app.exe" gives "C:/"; without the separator they would become ""
    // and "C:".
    if (p == 0 || (p > 0 && exe.at(p - 1) == QLatin1Char(':')))
        return exe.left(p + 1); // a root folder keeps its separator
    return exe.left(p);
}

QString JoinPath(const QString &directory, const QString &fileName)
{
    if (directory.isEmpty() || directory.endsWith(kPathSeparator) || directory.endsWith(QLatin1Char(':')))
        return directory + fileName;
    return directory + kPathSeparator + fileName;
}

} // namespace vorbel
