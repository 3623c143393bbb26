#pragma once
// Loading libraries by file name, in the manner of the platform's library loader: a library
// named without a folder is found in the host executable's folder first, then in the folder of
// the platform's own libraries (systemDirectory()), and is opened by that full path. There is
// no other search: never the current directory, never the dynamic linker's search path, so
// nobody can slip a library of the same name in from elsewhere. Its entry (an exported
// "PlatformLibraryEntry", optional) receives the load and unload notifications. The loader
// counts loads: the attach notification comes with the first load of a file, the detach
// notification with the last free.

#include <QString>

namespace plat {

// Notifications delivered to a library's entry.
enum LibraryReason : int { ProcessDetach = 0, ProcessAttach = 1, ThreadAttach = 2, ThreadDetach = 3 };

// The entry a library may export under the name "PlatformLibraryEntry". It returns 1 on
// success; on failure 0, with its error text (UTF-8, zero-terminated) written into `error`.
using LibraryEntry = int (*)(int reason, char *error, int errorCapacity);

class Library {
public:
    Library() = default;
    ~Library(); // does not free: a loaded library stays until free() is called
    Library(Library &&other) noexcept;
    Library &operator=(Library &&other) noexcept;
    Library(const Library &) = delete;
    Library &operator=(const Library &) = delete;

    // The file that a library name means on this platform, the one mapping of names such as
    // "Vorbel.dll" or "HHCTRL.OCX" (libVorbel.so, libHHCTRL.so). A name with a folder keeps it.
    static QString platformFileName(const QString &name);
    // Folder of the platform's own libraries (the counterpart of the system directory): the
    // folder that VPLATFORM_SYSTEM_DIR names when it is a folder that only its owner (this user
    // or root) may write to, else the folder of the platform library itself.
    static QString systemDirectory();
    // Whether a folder is one that nobody but its owner, this user or root, can write to.
    static bool isTrustedFolder(const QString &folder);

    // Loads a library by its full path (a name with a folder; a relative folder is taken from
    // the current directory) or, for a bare name, from the two folders above. False with
    // errorText() set when it cannot be found or its start-up fails.
    bool load(const QString &name);
    bool isLoaded() const { return m_handle != nullptr; }
    QString errorText() const { return m_error; }
    QString filePath() const { return m_path; }

    // The address of an exported entry, or nullptr.
    void *resolve(const char *entryName) const;
    template<class F>
    F resolveAs(const char *entryName) const { return reinterpret_cast<F>(resolve(entryName)); }

    // Frees the library; the last free of a file delivers the detach notification.
    void free();

    // How many loads of a file are outstanding in the process (for tests).
    static int loadCount(const QString &name);

private:
    void *m_handle = nullptr;
    QString m_path;
    QString m_error;
};

} // namespace plat
