#include "window_layout.h"

#include "db_grid.h"

#include <QDir>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>
#include <QUrl>

namespace plat {
namespace {

// One group per user and window; the names are escaped so that any user code is one key.
QString groupOf(const QWidget &window, const QString &user)
{
    const auto escape = [](const QString &text) {
        return QString::fromLatin1(QUrl::toPercentEncoding(text.isEmpty() ? QStringLiteral("-") : text));
    };
    return escape(user.trimmed().toUpper()) + QLatin1Char('/') + escape(window.objectName());
}

// The named splitters and grids of the window, its own and those of the controls inside it.
template <typename T>
QList<T *> namedParts(const QWidget &window)
{
    QList<T *> parts;
    for (T *part : window.findChildren<T *>())
        if (!part->objectName().isEmpty())
            parts << part;
    return parts;
}

} // namespace

QString WindowLayout::settingsFile()
{
    if (qEnvironmentVariableIsSet("VPLATFORM_LAYOUT_FILE"))
        return qEnvironmentVariable("VPLATFORM_LAYOUT_FILE");
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("Vorbel/layouts.ini"));
}

void WindowLayout::save(const QWidget &window, const QString &user)
{
    if (settingsFile().isEmpty())
        return;
    QSettings settings(settingsFile(), QSettings::IniFormat);
    settings.beginGroup(groupOf(window, user));
    settings.remove(QString());
    if (!window.isMaximized() && !window.isMinimized())
        settings.setValue(QStringLiteral("size"), window.size());
    for (const QSplitter *splitter : namedParts<QSplitter>(window))
        settings.setValue(QStringLiteral("splitter.") + splitter->objectName(), splitter->saveState());
    for (const DbGrid *grid : namedParts<DbGrid>(window))
        settings.setValue(QStringLiteral("grid.") + grid->objectName(), grid->saveLayout());
    settings.endGroup();
    settings.sync();
}

bool WindowLayout::restore(QWidget &window, const QString &user)
{
    if (settingsFile().isEmpty())
        return false;
    QSettings settings(settingsFile(), QSettings::IniFormat);
    settings.beginGroup(groupOf(window, user));
    if (settings.childKeys().isEmpty())
        return false;
    const QSize size = settings.value(QStringLiteral("size")).toSize();
    if (size.isValid())
        window.resize(size.expandedTo(window.minimumSize()).boundedTo(window.maximumSize()));
    for (QSplitter *splitter : namedParts<QSplitter>(window)) {
        const QVariant state = settings.value(QStringLiteral("splitter.") + splitter->objectName());
        if (state.isValid())
            splitter->restoreState(state.toByteArray());
    }
    for (DbGrid *grid : namedParts<DbGrid>(window)) {
        const QVariant layout = settings.value(QStringLiteral("grid.") + grid->objectName());
        if (layout.isValid())
            grid->restoreLayout(layout.toString());
    }
    return true;
}

void WindowLayout::forget(const QWidget &window, const QString &user)
{
    if (settingsFile().isEmpty())
        return;
    QSettings settings(settingsFile(), QSettings::IniFormat);
    settings.beginGroup(groupOf(window, user));
    settings.remove(QString());
    settings.endGroup();
    settings.sync();
}

} // namespace plat
