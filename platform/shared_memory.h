#pragma once
// A named block of shared memory, in the steps of a named file mapping: open an existing one,
// or create one, then map a view of it. On POSIX systems the name is a shared memory object;
// the environment variable VPLATFORM_SHM_PREFIX, when set, puts its text before every name so
// that processes that must not see each other's blocks (parallel test runs) keep apart.

#include <QString>
#include <cstddef>

namespace plat {

class SharedMemory {
public:
    SharedMemory() = default;
    ~SharedMemory();
    SharedMemory(const SharedMemory &) = delete;
    SharedMemory &operator=(const SharedMemory &) = delete;

    // Platform identifier of the running system family: 1 for the old single-user family,
    // 2 for the family with security attributes (every POSIX system counts as this one).
    static int platformId();

    // Opens an existing block with write access; false when there is none (or it cannot be opened).
    bool openExisting(const QString &name);
    // Creates the block with the given size; false when it cannot be created. For a platform
    // identifier other than 1 and 2 nothing is created.
    bool create(const QString &name, std::size_t size, int platformId);
    bool isOpen() const { return m_fd >= 0; }
    bool createdHere() const { return m_created; }

    // Maps `size` bytes from the start; nullptr when the block is smaller or mapping fails.
    unsigned char *map(std::size_t size);
    unsigned char *data() const { return m_data; }
    void unmap();
    // Closes the handle. A block that this object created goes away with it, as a mapping does
    // when its last handle closes.
    void close();

    // Removes a block by name, for a host that cleans up a block left behind by a crash.
    static void remove(const QString &name);
    static QString systemName(const QString &name);

private:
    int m_fd = -1;
    bool m_created = false;
    QString m_name;
    unsigned char *m_data = nullptr;
    std::size_t m_size = 0;
};

} // namespace plat
