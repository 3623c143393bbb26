/*
 * Runs a separate help window with a keyword index beside the page and a message line below.
 * openFile() loads the archive and its index, showTopic() or showIndex() chooses what to display,
 * and showInFront() places and raises the window. Rows of the keyword list follow the entries of
 * m_index one to one, so a row number is also an entry number. The browser reads m_archive through
 * a pointer, which is withdrawn before the archive is replaced or destroyed.
 */
#include "help_window.h"

#include "chm_browser.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QKeyEvent>
#include <QWindow>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace hhctrl {
namespace {
const QString kDefaultCaption = QStringLiteral("帮助");
} // namespace

HelpWindow::HelpWindow()
    : QWidget(nullptr)
{
    setObjectName(QStringLiteral("HtmlHelpWindow"));
    setWindowTitle(kDefaultCaption);
    // An open help window must not keep the program running after its main window closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(760, 520);

    m_btnIndex = new QToolButton(this);
    m_btnIndex->setText(QStringLiteral("索引(&N)"));
    m_btnIndex->setCheckable(true);
    m_btnBack = new QToolButton(this);
    m_btnBack->setText(QStringLiteral("后退(&B)"));
    m_btnBack->setEnabled(false);
    m_btnForward = new QToolButton(this);
    m_btnForward->setText(QStringLiteral("前进(&F)"));
    m_btnForward->setEnabled(false);
    auto *tools = new QHBoxLayout;
    tools->addWidget(m_btnIndex);
    tools->addWidget(m_btnBack);
    tools->addWidget(m_btnForward);
    tools->addStretch();

    m_indexPane = new QWidget(this);
    m_edtKeyword = new QLineEdit(m_indexPane);
    auto *lblKeyword = new QLabel(QStringLiteral("键入要查找的关键字(&W):"), m_indexPane);
    lblKeyword->setBuddy(m_edtKeyword);
    m_lstKeywords = new QListWidget(m_indexPane);
    m_btnShow = new QPushButton(QStringLiteral("显示(&D)"), m_indexPane);
    auto *indexLayout = new QVBoxLayout(m_indexPane);
    indexLayout->setContentsMargins(0, 0, 0, 0);
    indexLayout->addWidget(lblKeyword);
    indexLayout->addWidget(m_edtKeyword);
    indexLayout->addWidget(m_lstKeywords, 1);
    indexLayout->addWidget(m_btnShow, 0, Qt::AlignRight);
    m_indexPane->hide();

    m_browser = new ChmBrowser(this);
    auto *splitter = new QSplitter(this);
    splitter->addWidget(m_indexPane);
    splitter->addWidget(m_browser);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 540});

    m_lblMessage = new QLabel(this);
    m_lblMessage->setWordWrap(true);
    m_lblMessage->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(splitter, 1);
    layout->addWidget(m_lblMessage);

    // The button's checked state is the one switch for the pane: showTopic() and showIndex() set
    // the button, and the pane follows.
    connect(m_btnIndex, &QToolButton::toggled, m_indexPane, &QWidget::setVisible);
    connect(m_btnBack, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_btnForward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    // Both history buttons start disabled and are enabled only when the browser reports a page to
    // go to.
    connect(m_browser, &QTextBrowser::backwardAvailable, m_btnBack, &QWidget::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_btnForward, &QWidget::setEnabled);
    // textEdited comes from the user's typing and not from setText(), which is why showIndex()
    // calls selectNearest() itself.
    connect(m_edtKeyword, &QLineEdit::textEdited, this, &HelpWindow::selectNearest);
    connect(m_edtKeyword, &QLineEdit::returnPressed, this, &HelpWindow::showSelectedKeyword);
    connect(m_lstKeywords, &QListWidget::itemActivated, this, &HelpWindow::showSelectedKeyword);
    connect(m_btnShow, &QPushButton::clicked, this, &HelpWindow::showSelectedKeyword);
}

HelpWindow::~HelpWindow()
{
    // The browser may still ask for resources while it goes; it must not reach a closed file.
    m_browser->setArchive(nullptr);
}

bool HelpWindow::openFile(const QString &path)
{
    m_helpFile = path;
    // A file that is already open keeps its page, history and index; only the message is renewed.
    // Paths are compared as text, so another spelling of the same path loads the file again. After
    // a failed open the archive is closed, so the next call tries again.
    if (!m_archive.isOpen() || m_archive.path() != path) {
        // The browser is detached and emptied first, so that it neither shows a page of the old
        // file nor reads from the archive while it is being replaced.
        m_browser->setArchive(nullptr);
        m_browser->clearPage();
        m_index = KeywordIndex();
        m_archive.open(path);
        if (m_archive.isOpen()) {
            m_browser->setArchive(&m_archive);
            const QString indexPath = m_archive.indexPath();
            const std::optional<QByteArray> sitemap =
                indexPath.isEmpty() ? std::nullopt : m_archive.read(indexPath);
            // A missing or unreadable sitemap leaves m_index empty. That only leads to a message
            // further down; the function still returns true and topics can be shown.
            if (sitemap)
                m_index = KeywordIndex::parse(m_archive.decodeHtml(*sitemap));
        }
        // This runs after a failed open as well, so the keywords and title of the previous file do
        // not remain.
        fillIndex();
        setWindowTitle(m_archive.title().isEmpty() ? kDefaultCaption : m_archive.title());
    }
    if (!m_archive.isOpen())
        setMessage(QStringLiteral("无法打开帮助文件：%1").arg(QDir::toNativeSeparators(path)));
    else if (m_index.isEmpty())
        setMessage(QStringLiteral("帮助文件中没有关键字索引：%1").arg(QDir::toNativeSeparators(path)));
    else
        setMessage(QString());
    return m_archive.isOpen();
}

void HelpWindow::showTopic(const QString &local)
{
    m_btnIndex->setChecked(false);
    m_browser->setSource(ChmBrowser::pageUrl(local));
}

void HelpWindow::showIndex(const QString &typed)
{
    m_btnIndex->setChecked(true);
    m_edtKeyword->setText(typed);
    selectNearest(typed);
    // The default topic is loaded only when no page is shown, so opening the index does not
    // replace what the user is reading.
    if (m_browser->topic().isEmpty() && !m_archive.defaultTopic().isEmpty())
        m_browser->setSource(ChmBrowser::pageUrl(m_archive.defaultTopic()));
    m_edtKeyword->setFocus();
}

void HelpWindow::keyPressEvent(QKeyEvent *event)
{
    // Esc closes the window, whichever of its controls has the focus (none of them uses it).
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HelpWindow::showInFront()
{
    QWidget *modal = QApplication::activeModalWidget();
    // The window to appear over is the modal dialog if there is one, else the active window. The
    // help window itself is ruled out below, as it cannot serve as its own reference.
    QWidget *near = modal ? modal : QApplication::activeWindow();
    if (near == this)
        near = nullptr;
    // A window that a modal dialog keeps as its own is not blocked by it.
    create();
    // create() has made the native window, so a handle exists even before the first show. Without
    // a modal dialog the transient parent is reset to null, which releases the window from a
    // dialog of an earlier call.
    if (QWindow *handle = windowHandle())
        handle->setTransientParent(modal && modal != this ? modal->window()->windowHandle() : nullptr);

    // The screen is that of the reference window, else the one a visible help window is already
    // on, else the primary screen.
    const QScreen *screen = near ? near->screen() : nullptr;
    if (!screen)
        screen = isVisible() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect();
    if (room.isValid()) {
        // The frame is not known before the window is first shown: allow for a caption bar.
        const QMargins frame = windowHandle() && isVisible() ? windowHandle()->frameMargins() : QMargins(4, 30, 4, 4);
        // This is the largest content size that still fits together with its frame: with the
        // assumed margins, an area of 1920 by 1040 leaves 1912 by 1006.
        const QSize most(room.width() - frame.left() - frame.right(), room.height() - frame.top() - frame.bottom());
        QRect place = geometry();
        place.setSize(place.size().boundedTo(most));
        // Only the first showing centres the window. Later calls keep the place the user gave it,
        // apart from the limits below.
        if (!m_placed) {
            const QRect over = near ? near->frameGeometry() : room;
            place.moveCenter(over.center());
        }
        // QRect::right() is left + width - 1, hence the + 1. On a screen from 0 to 1919 with side
        // margins of 4, a window 760 wide may start between 4 and 1156. Limiting the size
        // beforehand keeps the lower bound from exceeding the upper one, as qBound() requires.
        place.moveLeft(qBound(room.left() + frame.left(), place.left(), room.right() - frame.right() - place.width() + 1));
        place.moveTop(qBound(room.top() + frame.top(), place.top(), room.bottom() - frame.bottom() - place.height() + 1));
        setGeometry(place);
    }
    m_placed = true;
    // show() would leave a minimised window minimised, so that case needs showNormal().
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void HelpWindow::setMessage(const QString &text)
{
    m_lblMessage->setText(text);
    // An empty text hides the label, so the message line takes no room when there is nothing to
    // say.
    m_lblMessage->setVisible(!text.isEmpty());
}

QString HelpWindow::topicUrl() const
{
    return m_browser->topic();
}

bool HelpWindow::isIndexShown() const
{
    // isHidden() reports the pane's own state; isVisible() would also be false while the whole
    // window is hidden.
    return !m_indexPane->isHidden();
}

QString HelpWindow::message() const
{
    return m_lblMessage->text();
}

QStringList HelpWindow::keywords() const
{
    QStringList out;
    for (const IndexEntry &entry : m_index.entries())
        out << entry.keyword;
    return out;
}

void HelpWindow::fillIndex()
{
    m_lstKeywords->clear();
    const QList<IndexEntry> &entries = m_index.entries();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // The nesting level becomes an indent of four spaces per level, so an entry of level 2
        // starts after 8 spaces.
        auto *item = new QListWidgetItem(QString(entries.at(i).level * 4, QLatin1Char(' ')) + entries.at(i).keyword);
        // The label includes the indent and keywords may repeat, so the entry is looked up later
        // by this number and not by its text.
        item->setData(Qt::UserRole, int(i));
        m_lstKeywords->addItem(item);
    }
}

void HelpWindow::selectNearest(const QString &text)
{
    const int row = m_index.nearest(text);
    // A negative row means there is nothing to select, and the current selection stays as it was.
    if (row < 0)
        return;
    m_lstKeywords->setCurrentRow(row);
    m_lstKeywords->scrollToItem(m_lstKeywords->item(row), QAbstractItemView::PositionAtTop);
}

void HelpWindow::showSelectedKeyword()
{
    const QListWidgetItem *item = m_lstKeywords->currentItem();
    // Nothing is current when the list is empty, for example, and Enter or the button then does
    // nothing.
    if (!item)
        return;
    const int entry = item->data(Qt::UserRole).toInt();
    const QString topic = m_index.topicOf(entry);
    // A keyword without a topic only reports that in the message line; the page on show stays.
    if (topic.isEmpty()) {
        setMessage(QStringLiteral("关键字“%1”没有主题。").arg(m_index.entries().at(entry).keyword));
        return;
    }
    // The index stays open: the user is looking through it.
    setMessage(QString());
    m_browser->setSource(ChmBrowser::pageUrl(topic));
}

} // namespace hhctrl
