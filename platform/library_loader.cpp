/*
 * Loads libraries through the dynamic linker and tells each one, by its optional
 * PlatformLibraryEntry function, when its first load begins and its last one ends. A name becomes
 * one or more full paths, tried in order until one opens. The counts are shared by the Library
 * objects of the process, so each successful load needs its free before the detach can be
 * delivered. The table has no lock: calls must not overlap on different threads.
 */
#include "library_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {
// Outstanding loads per library handle, to deliver attach and detach once each.
QHash<void *, int> &loads()
{
    // dlopen gives the same handle for a library that is already open, so loads through different
    // objects meet in one entry.
    static QHash<void *, int> counts;
    return counts;
}

QString hostFolder()
{
    // Without an application object the folder comes from the process's own executable link,
    // resolved to the real file.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                        : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

QString platformLibraryFolder()
{
    Dl_info info {};
    // Asks the linker which loaded file holds this very function, and takes that file's folder.
    if (::dladdr(reinterpret_cast<void *>(&platformLibraryFolder), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalPath();
    return hostFolder();
}

// The full paths a library name stands for, in the order they are tried.
QStringList candidatePaths(const QString &name)
{
    const QString file = Library::platformFileName(name);
    // A name with a folder stands for one file, relative to the working folder unless absolute,
    // and is not looked for elsewhere.
    if (file.contains(QLatin1Char('/')))
        return {QDir::cleanPath(QFileInfo(file).absoluteFilePath())};
    QStringList paths;
    for (const QString &folder : {hostFolder(), Library::systemDirectory()}) {
        const QString path = QDir::cleanPath(folder + QLatin1Char('/') + file);
        // The two folders may be the same one; its path is then tried once.
        if (!folder.isEmpty() && QDir::isAbsolutePath(path) && !paths.contains(path))
            paths << path;
    }
    return paths;
}

int notify(void *handle, int reason, QString *error)
{
    auto entry = reinterpret_cast<LibraryEntry>(::dlsym(handle, "PlatformLibraryEntry"));
    // A library without the entry function has nothing to be told and counts as started.
    if (!entry)
        return 1;
    // Zeroed, so that a refusal without a message reads as an empty text.
    char text[1024] = {};
    const int ok = entry(reason, text, int(sizeof text));
    if (!ok && error)
        *error = QString::fromUtf8(text);
    return ok;
}
} // namespace

// Does not call free(): a library still held stays loaded and counted.
Library::~Library() = default;

Library::Library(Library &&other) noexcept
    : m_handle(other.m_handle), m_path(std::move(other.m_path)), m_error(std::move(other.m_error))
{
    // The load is handed over, not counted again; a handle left in both objects could be freed
    // twice.
    other.m_handle = nullptr;
}

Library &Library::operator=(Library &&other) noexcept
{
    // Nothing is freed here: the library this object held passes to `other`.
    std::swap(m_handle, other.m_handle);
    std::swap(m_path, other.m_path);
    std::swap(m_error, other.m_error);
    return *this;
}

QString Library::platformFileName(const QString &name)
{
    QFileInfo info(name);
    QString base = info.fileName();
    const QString suffix = info.suffix().toLower();
    // Print.DLL becomes libPrint.so, and tools/Print.dll becomes tools/libPrint.so; a file name
    // with another suffix is kept.
    if (suffix == QLatin1String("dll") || suffix == QLatin1String("ocx"))
        base = QStringLiteral("lib") + info.completeBaseName() + QStringLiteral(".so");
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) {
        QString dir = QDir::fromNativeSeparators(name);
        dir.truncate(dir.lastIndexOf(QLatin1Char('/')) + 1);
        return dir + base;
    }
    return base;
}

bool Library::isTrustedFolder(const QString &folder)
{
    struct stat st {};
    if (folder.isEmpty() || ::stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    // Root or the effective user must own the folder, and neither group nor others may have write
    // permission: mode 0755 passes, 0775 does not.
    return (st.st_uid == 0 || st.st_uid == ::geteuid()) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

QString Library::systemDirectory()
{
    // A machine may keep the platform's libraries elsewhere (and tests point it at an empty
    // one); a folder that others could put a library into is not taken.
    const QString configured = qEnvironmentVariable("VPLATFORM_SYSTEM_DIR");
    if (!configured.isEmpty()) {
        if (isTrustedFolder(configured))
            return QFileInfo(configured).absoluteFilePath();
        // The variable is read at each call, but the warning comes once a process.
        static bool warned = false;
        if (!warned) {
            warned = true;
            qWarning("VPLATFORM_SYSTEM_DIR=%s is ignored: others may write to it", qPrintable(configured));
        }
    }
    return platformLibraryFolder();
}

bool Library::load(const QString &name)
{
    // The library held so far is let go first, even if the new one then fails to load.
    free();
    m_error.clear();
    const QStringList candidates = candidatePaths(name);
    void *handle = nullptr;
    QString dlError;
    for (const QString &candidate : candidates) {
        if (!QFileInfo::exists(candidate))
            continue;
        // A full path: the dynamic linker opens exactly this file and searches nothing.
        handle = ::dlopen(QFile::encodeName(candidate).constData(), RTLD_NOW | RTLD_LOCAL);
        if (handle) {
            m_path = candidate;
            break;
        }
        // The next path is still tried. If none opens, the last such message is reported rather
        // than the "no such library" text.
        dlError = QString::fromLocal8Bit(::dlerror());
    }
    if (!handle) {
        m_error = !dlError.isEmpty() ? dlError
            : QStringLiteral("%1: no such library in %2").arg(name, candidates.join(QStringLiteral(", ")));
        return false;
    }
    if (loads().value(handle) == 0) {
        QString startUpError;
        // Counted before the library is told, so that a load of the same library from within its
        // own start-up finds 1 and does not attach it again.
        loads()[handle] = 1;
        if (!notify(handle, ProcessAttach, &startUpError)) {
            loads().remove(handle);
            ::dlclose(handle);
            m_error = startUpError;
            return false;
        }
    } else {
        ++loads()[handle];
    }
    m_handle = handle;
    return true;
}

void *Library::resolve(const char *entryName) const
{
    return m_handle ? ::dlsym(m_handle, entryName) : nullptr;
}

void Library::free()
{
    if (!m_handle)
        return;
    void *handle = m_handle;
    // Cleared first, so that another free of this object during the detach does nothing.
    m_handle = nullptr;
    // With two loads, the first free leaves 1 and only closes; the second reaches 0 and sends the
    // detach, which must come before dlclose, while the library's code is still mapped.
    if (--loads()[handle] <= 0) {
        loads().remove(handle);
        notify(handle, ProcessDetach, nullptr);
    }
    ::dlclose(handle);
}

int Library::loadCount(const QString &name)
{
    // RTLD_NOLOAD finds an already loaded library without loading it.
    for (const QString &candidate : candidatePaths(name)) {
        // Finding the library this way takes a reference as well, hence the dlclose below. One
        // that was opened by other means than load gives 0.
        void *handle = ::dlopen(QFile::encodeName(candidate).constData(), RTLD_NOW | RTLD_NOLOAD);
        if (handle) {
            const int n = loads().value(handle);
            ::dlclose(handle);
            return n;
        }
    }
    return 0;
}

} // namespace plat
