#include "shared_memory.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {
// Opening and creating race with other processes that open, create and close the same name;
// each lost race starts over, a few times at most.
constexpr int kAttempts = 16;

// The block is this user's alone: owned by them, a plain object, no access for group or others.
bool ownedByUserAlone(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// Whether the name still leads to the object open at fd (another process may have removed
// it, and made a new one, meanwhile).
bool nameLeadsTo(const QByteArray &systemName, int fd)
{
    const int other = ::shm_open(systemName.constData(), O_RDONLY, 0);
    if (other < 0)
        return false;
    struct stat a {}, b {};
    const bool same = ::fstat(fd, &a) == 0 && ::fstat(other, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    ::close(other);
    return same;
}

int lockShared(int fd)
{
    int r;
    do
        r = ::flock(fd, LOCK_SH);
    while (r != 0 && errno == EINTR);
    return r;
}
} // namespace

SharedMemory::~SharedMemory()
{
    unmap();
    close();
}

int SharedMemory::platformId()
{
    return 2;
}

QString SharedMemory::systemName(const QString &name)
{
    return QLatin1Char('/') + qEnvironmentVariable("VPLATFORM_SHM_PREFIX") + name + QLatin1Char('.')
        + QString::number(::geteuid());
}

bool SharedMemory::openExisting(const QString &name)
{
    close();
    const QByteArray sys = QFile::encodeName(systemName(name));
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const int fd = ::shm_open(sys.constData(), O_RDWR, 0);
        if (fd < 0) {
            m_status = errno == ENOENT ? Status::Missing : errno == EACCES ? Status::Refused : Status::Failed;
            return false;
        }
        if (!ownedByUserAlone(fd)) {
            ::close(fd);
            m_status = Status::Refused;
            return false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // Nobody holds it: its holders ended without letting go. Such a block is gone.
            if (nameLeadsTo(sys, fd))
                ::shm_unlink(sys.constData());
            ::close(fd);
            m_status = Status::Missing;
            return false;
        }
        if (lockShared(fd) != 0) {
            ::close(fd);
            m_status = Status::Failed;
            return false;
        }
        if (!nameLeadsTo(sys, fd)) { // its last holder removed it while we waited
            ::close(fd);
            continue;
        }
        m_fd = fd;
        m_created = false;
        m_status = Status::Opened;
        m_systemName = sys;
        return true;
    }
    m_status = Status::Failed;
    return false;
}

bool SharedMemory::create(const QString &name, std::size_t size, int platformId)
{
    close();
    if (platformId != 1 && platformId != 2) {
        m_status = Status::Failed;
        return false;
    }
    const QByteArray sys = QFile::encodeName(systemName(name));
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const int fd = ::shm_open(sys.constData(), O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) {
            // Holder from the start; an opener that came between creation and lock took the
            // block for a dead one and removed its name: then start over.
            if (::fchmod(fd, 0600) != 0 || lockShared(fd) != 0) {
                ::shm_unlink(sys.constData());
                ::close(fd);
                m_status = Status::Failed;
                return false;
            }
            if (!nameLeadsTo(sys, fd)) {
                ::close(fd);
                continue;
            }
            if (::ftruncate(fd, off_t(size)) != 0) {
                ::shm_unlink(sys.constData());
                ::close(fd);
                m_status = Status::Failed;
                return false;
            }
            m_fd = fd;
            m_created = true;
            m_status = Status::Opened;
            m_systemName = sys;
            return true;
        }
        if (errno != EEXIST) {
            m_status = Status::Failed;
            return false;
        }
        // The name is taken: a live block of this user is opened, a dead one is gone now.
        if (openExisting(name))
            return true;
        if (m_status != Status::Missing)
            return false;
    }
    m_status = Status::Failed;
    return false;
}

unsigned char *SharedMemory::map(std::size_t size)
{
    if (m_fd < 0 || currentSize() < size)
        return nullptr;
    void *p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0);
    if (p == MAP_FAILED)
        return nullptr;
    unmap();
    m_data = static_cast<unsigned char *>(p);
    m_size = size;
    return m_data;
}

void SharedMemory::unmap()
{
    if (m_data)
        ::munmap(m_data, m_size);
    m_data = nullptr;
    m_size = 0;
}

std::size_t SharedMemory::currentSize() const
{
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0 || st.st_size < 0)
        return 0;
    return std::size_t(st.st_size);
}

bool SharedMemory::read(std::size_t offset, std::size_t length, QByteArray &bytes) const
{
    bytes.clear();
    if (m_fd < 0 || offset + length < offset || currentSize() < offset + length)
        return false;
    bytes.resize(qsizetype(length));
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::pread(m_fd, bytes.data() + done, length - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) { // shrunk between the size check and the read
            bytes.clear();
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

void SharedMemory::close()
{
    if (m_fd >= 0) {
        // Only the last holder gets the exclusive lock; a failed try has let go of the shared
        // one, so of two holders closing at once the second always succeeds.
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0 && nameLeadsTo(m_systemName, m_fd))
            ::shm_unlink(m_systemName.constData());
        ::close(m_fd);
    }
    m_fd = -1;
    m_created = false;
    m_status = Status::Closed;
    m_systemName.clear();
}

void SharedMemory::remove(const QString &name)
{
    ::shm_unlink(QFile::encodeName(systemName(name)).constData());
}

} // namespace plat
