#include "library_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <dlfcn.h>

namespace plat {
namespace {
// Outstanding loads per library handle, to deliver attach and detach once each.
QHash<void *, int> &loads()
{
    static QHash<void *, int> counts;
    return counts;
}

QString hostFolder()
{
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                        : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

int notify(void *handle, int reason, QString *error)
{
    auto entry = reinterpret_cast<LibraryEntry>(::dlsym(handle, "PlatformLibraryEntry"));
    if (!entry)
        return 1;
    char text[1024] = {};
    const int ok = entry(reason, text, int(sizeof text));
    if (!ok && error)
        *error = QString::fromUtf8(text);
    return ok;
}
} // namespace

Library::~Library() = default;

Library::Library(Library &&other) noexcept
    : m_handle(other.m_handle), m_path(std::move(other.m_path)), m_error(std::move(other.m_error))
{
    other.m_handle = nullptr;
}

Library &Library::operator=(Library &&other) noexcept
{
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
    if (suffix == QLatin1String("dll") || suffix == QLatin1String("ocx"))
        base = QStringLiteral("lib") + info.completeBaseName() + QStringLiteral(".so");
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) {
        QString dir = QDir::fromNativeSeparators(name);
        dir.truncate(dir.lastIndexOf(QLatin1Char('/')) + 1);
        return dir + base;
    }
    return base;
}

QString Library::systemDirectory()
{
    // A machine may keep the platform's libraries elsewhere (and tests point it at an empty one).
    const QString configured = qEnvironmentVariable("VPLATFORM_SYSTEM_DIR");
    if (!configured.isEmpty())
        return configured;
    Dl_info info {};
    if (::dladdr(reinterpret_cast<void *>(&Library::systemDirectory), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalPath();
    return hostFolder();
}

bool Library::load(const QString &name)
{
    free();
    m_error.clear();
    const QString file = platformFileName(name);
    QStringList candidates;
    if (file.contains(QLatin1Char('/'))) {
        candidates << file;
    } else {
        const QString beside = hostFolder() + QLatin1Char('/') + file;
        if (QFileInfo::exists(beside))
            candidates << beside;
        candidates << file; // the system's standard search
    }
    void *handle = nullptr;
    QString dlError;
    for (const QString &candidate : std::as_const(candidates)) {
        handle = ::dlopen(QFile::encodeName(candidate).constData(), RTLD_NOW | RTLD_LOCAL);
        if (handle) {
            m_path = candidate;
            break;
        }
        dlError = QString::fromLocal8Bit(::dlerror());
    }
    if (!handle) {
        m_error = dlError;
        return false;
    }
    if (loads().value(handle) == 0) {
        QString startUpError;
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
    m_handle = nullptr;
    if (--loads()[handle] <= 0) {
        loads().remove(handle);
        notify(handle, ProcessDetach, nullptr);
    }
    ::dlclose(handle);
}

int Library::loadCount(const QString &name)
{
    const QString file = platformFileName(name);
    // RTLD_NOLOAD finds an already loaded library without loading it.
    for (const QString &candidate : {hostFolder() + QLatin1Char('/') + file, file}) {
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
