/*
 * Keeps window layouts in an INI file, one settings group per user and window. save, restore and
 * forget each stop when settingsFile is empty and otherwise work in the group that groupOf names,
 * so a layout is found again only under the same user and object name. save and restore walk the
 * same namedParts and must agree on the key prefixes. A splitter is stored as shares if it keeps
 * them, else as Qt's own state.
 */
#include "window_layout.h"

#include "db_grid.h"
#include "splitter_shares.h"

#include <QDataStream>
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
    // A slash inside a name would open a nested group, so it is encoded: user "a/b " with window
    // "frmMain" gives "A%2FB/frmMain". The dash keeps either half from being empty.
    const auto escape = [](const QString &text) {
        return QString::fromLatin1(QUrl::toPercentEncoding(text.isEmpty() ? QStringLiteral("-") : text));
    };
    return escape(user.trimmed().toUpper()) + QLatin1Char('/') + escape(window.objectName());
}

// The named splitters and grids of the window, its own and those of the controls inside it.
template <typename T>
QList<T *> namedParts(const QWidget &window)
{
    // Names must be unique among the parts of one type: two grids with the same name share one
    // key, and the last one saved serves both.
    QList<T *> parts;
    for (T *part : window.findChildren<T *>())
        if (!part->objectName().isEmpty())
            parts << part;
    return parts;
}

// The pane sizes in a splitter's saved state (QSplitter::saveState: a marker, a version, the
// sizes); empty when the state does not read so.
QList<int> splitterStateSizes(const QByteArray &state)
{
    QDataStream stream(state);
    stream.setVersion(QDataStream::Qt_5_0);
    qint32 marker = 0, version = 0;
    QList<int> sizes;
    stream >> marker >> version >> sizes;
    // A state cut short sets the stream's status, so half-read sizes are not returned.
    if (stream.status() != QDataStream::Ok || marker != 0xff || version < 0 || version > 1)
        return {};
    return sizes;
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
    // An empty key removes the whole group, so parts since renamed or removed leave no old values
    // behind.
    settings.remove(QString());
    if (!window.isMaximized() && !window.isMinimized()) {
        settings.setValue(QStringLiteral("size"), window.size());
    } else {
        // The size it goes back to from maximised.
        QSize normal = window.property(kNormalSizeProperty).toSize();
        // Without the property or a top-level window no size is written, and restore then leaves
        // the size alone.
        if (!normal.isValid() && window.isWindow())
            normal = window.normalGeometry().size();
        if (normal.isValid())
            settings.setValue(QStringLiteral("size"), normal);
    }
    settings.setValue(QStringLiteral("maximized"), window.isMaximized());
    for (const QSplitter *splitter : namedParts<QSplitter>(window)) {
        if (SplitterShares::of(splitter)) {
            QVariantList shares;
            for (double share : SplitterShares::shares(splitter))
                shares << share;
            settings.setValue(QStringLiteral("shares.") + splitter->objectName(), shares);
        } else {
            settings.setValue(QStringLiteral("splitter.") + splitter->objectName(), splitter->saveState());
        }
    }
    for (const DbGrid *grid : namedParts<DbGrid>(window))
        settings.setValue(QStringLiteral("grid.") + grid->objectName(), grid->saveLayout());
    settings.endGroup();
    settings.sync();
}

bool WindowLayout::restore(QWidget &window, const QString &user, bool *maximised)
{
    // Cleared before the early returns, so the caller reads a defined value even when nothing was
    // saved.
    if (maximised)
        *maximised = false;
    if (settingsFile().isEmpty())
        return false;
    QSettings settings(settingsFile(), QSettings::IniFormat);
    settings.beginGroup(groupOf(window, user));
    // save writes "maximized" in every case, so a group without keys means no saved layout.
    if (settings.childKeys().isEmpty())
        return false;
    const QSize size = settings.value(QStringLiteral("size")).toSize();
    // The window's present limits win over the stored size: a width of 400 under a minimum of 500
    // comes back as 500.
    if (size.isValid())
        window.resize(size.expandedTo(window.minimumSize()).boundedTo(window.maximumSize()));
    if (maximised)
        *maximised = settings.value(QStringLiteral("maximized")).toBool();
    for (QSplitter *splitter : namedParts<QSplitter>(window)) {
        const QVariant shares = settings.value(QStringLiteral("shares.") + splitter->objectName());
        const QVariant state = settings.value(QStringLiteral("splitter.") + splitter->objectName());
        if (shares.isValid() && SplitterShares::of(splitter)) {
            QList<double> values;
            for (const QVariant &share : shares.toList())
                values << share.toDouble();
            SplitterShares::setShares(splitter, values);
        } else if (state.isValid()) {
            // Saved in pixels before the splitter kept its shares: restored as the shares those
            // pixels were of.
            const QList<int> sizes = splitterStateSizes(state.toByteArray());
            if (SplitterShares::of(splitter) && sizes.size() == splitter->count()) {
                // Sizes 300 and 100 total 400 and become shares 0.75 and 0.25; a negative size
                // counts as 0. With a total of 0 no shares are set.
                double total = 0;
                for (int size : sizes)
                    total += qMax(0, size);
                QList<double> taken;
                for (int size : sizes)
                    taken << (total > 0 ? qMax(0, size) / total : 0);
                if (total > 0)
                    SplitterShares::setShares(splitter, taken);
            } else {
                splitter->restoreState(state.toByteArray());
            }
        }
    }
    for (DbGrid *grid : namedParts<DbGrid>(window)) {
        const QVariant layout = settings.value(QStringLiteral("grid.") + grid->objectName());
        if (layout.isValid())
            grid->restoreLayout(layout.toString());
    }
    return true;
}

// Empties the group save writes, so the next restore returns false and leaves the window as it was
// built.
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
