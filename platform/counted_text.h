#pragma once
// Counted texts shared by every library of the process. A text is handed across a library
// boundary as a 32-bit handle (0 is the empty text), so records that carry texts keep a
// fixed layout on 32- and 64-bit systems alike. Used on the user-interface thread only.

#include <QByteArray>
#include <cstdint>

namespace plat::text {

using Handle = std::uint32_t;

// A new text with one reference; the empty text is handle 0 and needs no release.
Handle create(const QByteArray &bytes);
// Takes one more reference; 0 is ignored.
void addRef(Handle handle);
// Drops one reference; the text is freed with its last one. 0 is ignored.
void release(Handle handle);
// The bytes of a live text; the empty text for 0.
QByteArray bytes(Handle handle);
// References held on a text (0 for handle 0 or a freed text).
int refCount(Handle handle);
// Number of texts alive, for leak checks.
int liveCount();

} // namespace plat::text
