#pragma once
// The application object: what a library knows of the program it runs in. Every library keeps
// one current application object of its own (an ApplicationSlot); a host hands its object to a
// plug-in library, which may later return to the one it had when it was loaded.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>

#include <QMdiArea>
class QWidget;

namespace plat {

// Message box styles and results, with the values of the standard message-box call.
enum : unsigned short {
    MB_OK = 0,
    MB_OKCANCEL = 1,
    MB_YESNO = 4,
    MB_ICONERROR = 16,
    MB_ICONQUESTION = 32,
    MB_ICONWARNING = 48,
    MB_ICONINFORMATION = 64,
    MB_DEFBUTTON2 = 0x100, // the second button (No) is the default
};
enum : unsigned short { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

class Application : public QObject {
    Q_OBJECT
public:
    // mdiArea: the client area of the program's main window of the multiple-document interface,
    // or nullptr for a library's own application object, which has no main window.
    explicit Application(const QString &title = QString(), QMdiArea *mdiArea = nullptr);
    // Frees every object that it owns.
    ~Application() override;

    QString title() const { return m_title; }
    QMdiArea *mdiArea() const { return m_mdiArea; }
    // The main window that holds the client area, or nullptr.
    QWidget *mainWindow() const;
    // The window that a box or dialog opened now belongs to: the modal dialog in front, else
    // the program's active window, else the main window. A box parented so stays over the
    // dialog the user works in and never brings the main window up over it.
    QWidget *activeOwner() const;

    // Path of the process's executable file. Tests may put another path in.
    QString exeName() const;
    void setExeName(const QString &path) { m_exeName = path; }

    // The system's modal message box; returns the pressed button's code (IDOK, IDYES, IDNO ...).
    // The text is shown as plain text, exactly as given, even when it looks like markup.
    virtual int messageBox(const QString &text, const QString &caption, unsigned short style);
    // The same box with `details` shown under the message (what a question is about, such as
    // the goods to be added). An application object that shows its boxes its own way finds
    // them in boxDetails() while its messageBox runs.
    int messageBoxWithDetails(const QString &text, const QString &caption, unsigned short style,
                              const QString &details);
    QString boxDetails() const { return m_boxDetails; }
    // The general error report for an error that no routine caught.
    virtual void showException(const QString &message);
    void handleException(const std::exception_ptr &error);

    // The application frees `object` when it is destroyed (unless it went before).
    void own(QObject *object);
    bool owns(const QObject *object) const;

private:
    QString m_title;
    QPointer<QMdiArea> m_mdiArea;
    QString m_exeName;
    QString m_boxDetails;
    QList<QPointer<QObject>> m_owned;
};

// One library's current application object.
class ApplicationSlot {
public:
    Application *current() const { return m_current; }
    void setCurrent(Application *app) { m_current = app; }

private:
    QPointer<Application> m_current;
};

// Makes the own application object of a library that starts up. By default a plain
// Application; a test puts in a factory for one that records its message boxes.
using ApplicationFactory = std::function<Application *(const QString &title)>;
void setLibraryApplicationFactory(ApplicationFactory factory);
Application *createLibraryApplication(const QString &title);

// Runs a handler of a window so that no error crosses into the event loop: an escaping error
// goes to the general error report of `app` (or, without one, to the standard error stream).
void runGuarded(Application *app, const std::function<void()> &handler) noexcept;

} // namespace plat
