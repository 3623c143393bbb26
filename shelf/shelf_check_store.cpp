/*
 * Keeps paused shelf checks in an INI file, one section per database, user and shelf, and beside
 * them one sound switch per user. Each call tests isAvailable() first and opens its own QSettings,
 * so the objects share nothing but the database and user names that build the keys. save() empties
 * a section and writes it anew, load() rebuilds the check from it, and drop() removes it. The keys
 * written by save() and read by load() must stay the same.
 */
#include "shelf_check_store.h"

#include "platform/code_key.h"
#include "platform/window_layout.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>

namespace vorbel {
namespace {

// Percent-encoding keeps a "/" inside a name from opening a further group level: "A/1" becomes
// "A%2F1". An empty name becomes "-", so the path keeps its three parts.
QString escaped(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text.isEmpty() ? QStringLiteral("-") : text));
}

} // namespace

// The user name is normalised once here, so " li " and "LI" reach the same section.
ShelfCheckStore::ShelfCheckStore(QString database, QString user)
    : m_database(std::move(database)), m_user(user.trimmed().toUpper())
{
}

QString ShelfCheckStore::settingsFile()
{
    if (qEnvironmentVariableIsSet("VORBEL_SHELF_CHECK_FILE"))
        return qEnvironmentVariable("VORBEL_SHELF_CHECK_FILE");
    const QString layouts = plat::WindowLayout::settingsFile();
    if (layouts.isEmpty())
        return QString();
    return QFileInfo(layouts).dir().filePath(QStringLiteral("shelf-checks.ini"));
}

QString ShelfCheckStore::group(const QString &shelfCode) const
{
    // Shelf codes compare without regard to case, as the database compares them.
    return escaped(m_database.toUpper()) + QLatin1Char('/') + escaped(m_user) + QLatin1Char('/')
        + escaped(plat::codeKey(shelfCode));
}

std::optional<SavedCheck> ShelfCheckStore::load(const QString &shelfCode) const
{
    if (!isAvailable())
        return std::nullopt;
    QSettings settings(settingsFile(), QSettings::IniFormat);
    settings.beginGroup(group(shelfCode));
    // save() writes "started" with each check, so its absence means that none is kept.
    if (!settings.contains(QStringLiteral("started")))
        return std::nullopt;
    SavedCheck check;
    // The code as it was saved, since the section name holds only its key form.
    check.shelfCode = settings.value(QStringLiteral("shelf"), shelfCode).toString();
    check.started = QDateTime::fromString(settings.value(QStringLiteral("started")).toString(), Qt::ISODate);
    check.expected = settings.value(QStringLiteral("expected")).toStringList();
    const QStringList codes = settings.value(QStringLiteral("codes")).toStringList();
    const QStringList times = settings.value(QStringLiteral("times")).toStringList();
    check.scans.reserve(codes.size());
    // value(i) gives an empty string past the end, so a scan without a time gets an invalid
    // QDateTime instead of an out-of-range access.
    for (qsizetype i = 0; i < codes.size(); ++i)
        check.scans.append({codes.at(i), QDateTime::fromString(times.value(i), Qt::ISODate)});
    return check;
}

void ShelfCheckStore::save(const SavedCheck &check) const
{
    if (!isAvailable())
        return;
    QSettings settings(settingsFile(), QSettings::IniFormat);
    settings.beginGroup(group(check.shelfCode));
    // With an empty key, remove() clears the current group, so nothing of an earlier check of this
    // shelf stays.
    settings.remove(QString());
    QStringList codes, times;
    codes.reserve(check.scans.size());
    times.reserve(check.scans.size());
    // Two parallel lists: the code and the time of one scan share an index, which load() relies
    // on.
    for (const CheckScan &scan : check.scans) {
        codes << scan.code;
        times << scan.at.toString(Qt::ISODate);
    }
    settings.setValue(QStringLiteral("shelf"), check.shelfCode);
    settings.setValue(QStringLiteral("started"), check.started.toString(Qt::ISODate));
    settings.setValue(QStringLiteral("expected"), check.expected);
    settings.setValue(QStringLiteral("codes"), codes);
    settings.setValue(QStringLiteral("times"), times);
    settings.endGroup();
    settings.sync();
}

void ShelfCheckStore::drop(const QString &shelfCode) const
{
    if (!isAvailable())
        return;
    QSettings settings(settingsFile(), QSettings::IniFormat);
    settings.remove(group(shelfCode));
    settings.sync();
}

bool ShelfCheckStore::soundOn() const
{
    if (!isAvailable())
        return true;
    QSettings settings(settingsFile(), QSettings::IniFormat);
    // The key holds no database, so the switch applies to the user in each of them.
    return settings.value(QStringLiteral("sound/") + escaped(m_user), true).toBool();
}

void ShelfCheckStore::setSoundOn(bool on) const
{
    if (!isAvailable())
        return;
    QSettings settings(settingsFile(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("sound/") + escaped(m_user), on);
}

} // namespace vorbel
