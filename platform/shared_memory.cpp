#include "shared_memory.h"

#include <QFile>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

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
    return QLatin1Char('/') + qEnvironmentVariable("VPLATFORM_SHM_PREFIX") + name;
}

bool SharedMemory::openExisting(const QString &name)
{
    close();
    const int fd = ::shm_open(QFile::encodeName(systemName(name)).constData(), O_RDWR, 0);
    if (fd < 0)
        return false;
    m_fd = fd;
    m_created = false;
    m_name = name;
    return true;
}

bool SharedMemory::create(const QString &name, std::size_t size, int platformId)
{
    close();
    if (platformId != 1 && platformId != 2)
        return false;
    const QByteArray sys = QFile::encodeName(systemName(name));
    int fd = ::shm_open(sys.constData(), O_RDWR | O_CREAT | O_EXCL, 0600);
    bool created = fd >= 0;
    if (!created) // someone created it meanwhile: a named mapping then hands out the existing one
        fd = ::shm_open(sys.constData(), O_RDWR, 0);
    if (fd < 0)
        return false;
    if (created && ::ftruncate(fd, off_t(size)) != 0) {
        ::close(fd);
        ::shm_unlink(sys.constData());
        return false;
    }
    m_fd = fd;
    m_created = created;
    m_name = name;
    return true;
}

unsigned char *SharedMemory::map(std::size_t size)
{
    if (m_fd < 0)
        return nullptr;
    struct stat st {};
    if (::fstat(m_fd, &st) != 0 || std::size_t(st.st_size) < size)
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

void SharedMemory::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        if (m_created)
            ::shm_unlink(QFile::encodeName(systemName(m_name)).constData());
    }
    m_fd = -1;
    m_created = false;
}

void SharedMemory::remove(const QString &name)
{
    ::shm_unlink(QFile::encodeName(systemName(name)).constData());
}

} // namespace plat
