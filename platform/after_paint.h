#pragma once
// Work that can wait for the screen: what the user waits for is painted first, and what may
// come a moment later (a count that costs the server a pass over a whole result) runs right
// after that paint, instead of before it.

#include <QObject>
#include <functional>

class QWidget;

namespace plat {

// Runs `work` once, queued behind the first paint of `widget` that the event loop delivers from
// now on, so that it starts when that paint has finished. A widget that is not visible gets no
// paint: `work` is queued at once; one that gets none within `patienceMs` (nothing made it
// dirty, its window is minimised) runs it then. Nothing runs once `context` is gone. A failure
// of `work` is the caller's to catch. User-interface thread only.
void runAfterPaint(QWidget *widget, QObject *context, std::function<void()> work, int patienceMs = 200);

} // namespace plat
