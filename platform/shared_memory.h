#pragma once
// A named block of shared memory, in the steps of a named file mapping: open an existing one,
// or create one, then map a view of it.
//
// On POSIX systems the block is a shared memory object whose name carries the user's id, the
// way a named mapping belongs to one user's session: "/<prefix><name>.<uid>". The environment
// variable VPLATFORM_SHM_PREFIX, when set, is the prefix, so that processes that must not see
// each other's blocks (parallel test runs) keep apart.
//
// The block belongs to the user alone: an existing block is used only when it is owned by the
// same user and nobody else may read or write it (else it is refused). Every object that holds
// the block open keeps a shared lock on it; the block goes away when its last holder closes it,
// as a named mapping does with its last handle. A block that nobody holds any more (its holders
// were killed) counts as gone: opening removes it, creating replaces it.

#include <QByteArray>
#include <QString>
#include <cstddef>

namespace plat {

class SharedMemory {
public:
    // How the last open or create went.
    enum class Status { Closed, Opened, Missing, Refused, Failed };

    SharedMemory() = default;
    ~SharedMemory();
    SharedMemory(const SharedMemory &) = delete;
    SharedMemory &operator=(const SharedMemory &) = delete;

    // Platform identifier of the running system family: 1 for the old single-user family,
    // 2 for the family with security attributes (every POSIX system counts as this one).
    static int platformId();

    // Opens an existing block with write access. False when there is none (Missing), when it
    // belongs to another user or others may use it (Refused), or when it cannot be opened.
    bool openExisting(const QString &name);
    // Creates the block with the given size, readable and writable by this user only; when a
    // live block of this user already has the name, opens that one instead (createdHere() then
    // is false). False when it cannot be created or the existing one is refused. For a platform
    // identifier other than 1 and 2 nothing is created.
    bool create(const QString &name, std::size_t size, int platformId);
    bool isOpen() const { return m_fd >= 0; }
    bool createdHere() const { return m_created; }
    Status status() const { return m_status; }

    // Maps `size` bytes from the start; nullptr when the block is smaller or mapping fails.
    unsigned char *map(std::size_t size);
    unsigned char *data() const { return m_data; }
    void unmap();
    // Reads `length` bytes at `offset` from the block as it is now, not through the mapping:
    // the block's size is checked first, so a block that its writer has shrunk gives false
    // instead of a fault.
    bool read(std::size_t offset, std::size_t length, QByteArray &bytes) const;
    // The block's size now; 0 when closed.
    std::size_t currentSize() const;
    // Lets go of the block: the last holder's close removes it.
    void close();

    // Removes a block by name whoever holds it (tests, and tools that clean up).
    static void remove(const QString &name);
    static QString systemName(const QString &name);

private:
    int m_fd = -1;
    bool m_created = false;
    Status m_status = Status::Closed;
    QByteArray m_systemName;
    unsigned char *m_data = nullptr;
    std::size_t m_size = 0;
};

} // namespace plat
