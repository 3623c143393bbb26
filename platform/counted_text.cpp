/*
 * Keeps texts in one table from handle to bytes and reference count: create enters a text with a
 * count of one, addRef and release move the count, and the entry is erased when it falls to zero.
 * A handle not in the table, 0 included, is ignored or read as empty.
 */
#include "counted_text.h"

#include <unordered_map>

namespace plat::text {
namespace {
struct Entry {
    QByteArray bytes;
    int refs = 0;
};
std::unordered_map<Handle, Entry> &table()
{
    static std::unordered_map<Handle, Entry> texts;
    return texts;
}
Handle nextHandle = 1;
} // namespace

Handle create(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return 0;
    // Passes over 0 and handles still in use, should the counter wrap.
    while (nextHandle == 0 || table().count(nextHandle))
        ++nextHandle;
    const Handle h = nextHandle++;
    table()[h] = Entry{bytes, 1};
    return h;
}

void addRef(Handle handle)
{
    auto it = table().find(handle);
    if (it != table().end())
        ++it->second.refs;
}

void release(Handle handle)
{
    auto it = table().find(handle);
    if (it != table().end() && --it->second.refs <= 0)
        table().erase(it);
}

QByteArray bytes(Handle handle)
{
    auto it = table().find(handle);
    return it == table().end() ? QByteArray() : it->second.bytes;
}

int refCount(Handle handle)
{
    auto it = table().find(handle);
    return it == table().end() ? 0 : it->second.refs;
}

int liveCount()
{
    return int(table().size());
}

} // namespace plat::text
