/*
 * Holds the program-wide services behind a window: message boxes, the report of uncaught errors,
 * the freeing of owned objects and the making of a library's own application object. An error that
 * escapes a handler is caught in runGuarded, turned into text by messageOf and shown through
 * showException, which ends in messageBox. Details for a box travel in a member that
 * messageBoxWithDetails fills just for the length of one messageBox call.
 */
#include "application.h"
#include "error.h"

#include <QApplication>
#include <QMdiArea>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>

namespace plat {

// Rethrows the stored error so that the catch clauses can sort it by type. `error` must hold an
// exception, since rethrowing a null pointer is undefined.
QString messageOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Error &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

Application::Application(const QString &title, QMdiArea *mdiArea)
    : m_title(title), m_mdiArea(mdiArea)
{
}

Application::~Application()
{
    // Newest first: a window goes before the connection that its lists use.
    while (!m_owned.isEmpty()) {
        // Taken off the list before the delete, so a destructor that asks owns() no longer finds
        // the object. One that was destroyed earlier reads as null here, and deleting null does
        // nothing.
        QPointer<QObject> p = m_owned.takeLast();
        delete p.data();
    }
}

QWidget *Application::mainWindow() const
{
    return m_mdiArea ? m_mdiArea->window() : nullptr;
}

QWidget *Application::activeOwner() const
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    return mainWindow();
}

QString Application::exeName() const
{
    return m_exeName.isEmpty() ? QCoreApplication::applicationFilePath() : m_exeName;
}

int Application::messageBox(const QString &text, const QString &caption, unsigned short style)
{
    QMessageBox box(activeOwner());
    box.setWindowTitle(caption);
    // Texts carry names and codes that users typed: never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    if (!m_boxDetails.isEmpty()) {
        box.setInformativeText(m_boxDetails);
        // Shown as written (goods names may hold "<" or "&").
        if (auto *details = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
            details->setTextFormat(Qt::PlainText);
    }
    // Never narrower than its caption with the title bar's icon and buttons: a short message
    // would cut the caption.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        // A caption 200 pixels wide in a font 16 high asks for 200 + 48 + 96 = 344 pixels.
        const int room = box.fontMetrics().horizontalAdvance(caption) + 3 * box.fontMetrics().height() + 96;
        // An extra row of no height across all columns: it raises the box's least width and leaves
        // the rest of the layout alone. The grid owns the item.
        grid->addItem(new QSpacerItem(room, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    // The style packs icon, buttons and default button into separate bits. MB_YESNO |
    // MB_ICONQUESTION | MB_DEFBUTTON2 is 0x124: the mask 0xF0 gives 0x20 (question), 0x0F gives 4
    // (yes/no), and the 0x100 bit makes No the default.
    switch (style & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    switch (style & 0x0F) {
    case MB_YESNO: {
        QPushButton *yes = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
        QPushButton *no = box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
        box.setDefaultButton((style & MB_DEFBUTTON2) ? no : yes);
        box.exec();
        // Without a cancel button the box closes only with Yes or No.
        return box.clickedButton() == yes ? IDYES : IDNO;
    }
    case MB_OKCANCEL: {
        QPushButton *ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        box.exec();
        // Escape and the title bar's close button count as the reject button, so whatever is not
        // OK is a cancel.
        return box.clickedButton() == ok ? IDOK : IDCANCEL;
    }
    default:
        box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        box.exec();
        return IDOK;
    }
}

int Application::messageBoxWithDetails(const QString &text, const QString &caption, unsigned short style,
                                       const QString &details)
{
    m_boxDetails = details;
    // Clears the details when the box returns and also when it throws, so they can't turn up in
    // the next plain box.
    struct Clear {
        QString &details;
        ~Clear() { details.clear(); }
    } clear{m_boxDetails};
    return messageBox(text, caption, style);
}

void Application::showException(const QString &message)
{
    // Goes through the virtual messageBox, so a subclass that shows boxes its own way gets the
    // error reports too.
    messageBox(message, m_title, MB_ICONERROR);
}

void Application::handleException(const std::exception_ptr &error)
{
    showException(messageOf(error));
}

void Application::own(QObject *object)
{
    // An object already owned keeps its place, and with it its turn in the destructor's order.
    if (object && !owns(object))
        m_owned.append(object);
}

bool Application::owns(const QObject *object) const
{
    for (const auto &p : m_owned)
        if (p.data() == object)
            return true;
    return false;
}

namespace {
ApplicationFactory &libraryFactory()
{
    // Built at first use, so the factory can be set even while other static objects are being
    // initialised.
    static ApplicationFactory factory;
    return factory;
}
} // namespace

void setLibraryApplicationFactory(ApplicationFactory factory)
{
    libraryFactory() = std::move(factory);
}

Application *createLibraryApplication(const QString &title)
{
    // An empty factory tests false, so setting one brings the plain Application back.
    return libraryFactory() ? libraryFactory()(title) : new Application(title);
}

void runGuarded(Application *app, const std::function<void()> &handler) noexcept
{
    try {
        handler();
    } catch (...) {
        // Kept before the report is tried: if the report itself throws, that second error is
        // dropped and this first one still reaches the standard error stream. The function is
        // noexcept, so an error leaving it would end the program.
        const auto error = std::current_exception();
        if (app) {
            try {
                app->handleException(error);
                return;
            } catch (...) {
            }
        }
        std::fprintf(stderr, "%s\n", messageOf(error).toLocal8Bit().constData());
    }
}

} // namespace plat
