#pragma once
// Remembers how a user left a window: its size and whether it was maximised, the place of each
// splitter (the shares of its panes, for a splitter that keeps them: splitter_shares.h) and
// the layout of each data grid in it (column widths, order, hidden columns), per user and
// window, in one settings file of the workstation. The next opening puts them back.
//
// The file: the one that VPLATFORM_LAYOUT_FILE names, else "Vorbel/layouts.ini" in the user's
// configuration folder. With VPLATFORM_LAYOUT_FILE set but empty nothing is remembered (the
// test programs run so, each from the designed layout). Splitters and grids are found by their object names inside the
// window; those without a name are left alone. User-interface thread only.

#include <QString>

class QWidget;

namespace plat {

class WindowLayout {
public:
    // Empty when nothing is remembered.
    static QString settingsFile();

    // The property a window that is not a top-level window of its own (a sub-window of an
    // area) keeps its size in while it is maximised, so that its normal size is remembered.
    static constexpr const char *kNormalSizeProperty = "normalSize";

    // Writes the window's layout under `user` and the window's object name.
    static void save(const QWidget &window, const QString &user);
    // Puts a saved layout back: true when one was saved; `maximised` tells whether the window
    // was left maximised (the caller maximises it once shown). Parts saved for splitters or
    // grids the window no longer has are ignored.
    static bool restore(QWidget &window, const QString &user, bool *maximised = nullptr);
    // Forgets what was saved for the window.
    static void forget(const QWidget &window, const QString &user);
};

} // namespace plat
