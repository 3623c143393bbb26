/*
 * Feeds a text browser from a help archive by giving its pages URLs of their own scheme. Setting a
 * source makes Qt call loadResource(), which resolves the name, reads the object and decodes it by
 * its type. Clicked links arrive at followLink(), which either sets a new source or hands the URL
 * to the desktop. The archive is borrowed and may be null or closed, in which case nothing is
 * loaded.
 */
#include "chm_browser.h"

#include "chm_archive.h"

#include <QDesktopServices>
#include <QImage>
#include <QTextDocument>

namespace hhctrl {
namespace {
const QString kScheme = QStringLiteral("chm");
} // namespace

ChmBrowser::ChmBrowser(QWidget *parent)
    : QTextBrowser(parent)
{
    // Without this the browser would also follow the link itself, beside followLink().
    setOpenLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &ChmBrowser::followLink);
    connect(this, &QTextBrowser::sourceChanged, this, [this](const QUrl &url) { m_pageShown = !url.isEmpty(); });
}

QUrl ChmBrowser::pageUrl(const QString &local)
{
    QString path = local;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The fragment is split off first, because setPath() would take "#" as part of the path.
    // "sub\a.htm#x" ends up with the path "/sub/a.htm" and the fragment "x".
    const qsizetype hash = path.indexOf(QLatin1Char('#'));
    const QString fragment = hash >= 0 ? path.mid(hash + 1) : QString();
    if (hash >= 0)
        path.truncate(hash);
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    QUrl url;
    url.setScheme(kScheme);
    url.setPath(path);
    if (hash >= 0)
        url.setFragment(fragment);
    return url;
}

QString ChmBrowser::topic() const
{
    const QUrl url = source();
    if (!m_pageShown || url.isEmpty())
        return QString();
    return url.hasFragment() ? url.path() + QLatin1Char('#') + url.fragment() : url.path();
}

void ChmBrowser::clearPage()
{
    clear();
    clearHistory();
    m_pageShown = false;
}

QVariant ChmBrowser::loadResource(int type, const QUrl &name)
{
    if (!m_archive || !m_archive->isOpen())
        return QVariant();
    // Pages name their pictures and style sheets relative to themselves: "b.png" asked for by
    // chm:/sub/a.htm is read as "/sub/b.png".
    const QUrl url = name.isRelative() ? source().resolved(name) : name;
    if (url.scheme() != kScheme)
        return QVariant();
    const std::optional<QByteArray> bytes = m_archive->read(url.path());
    switch (type) {
    case QTextDocument::HtmlResource:
        // The path is escaped because it is put into HTML, where a "<" in it would be read as
        // markup.
        if (!bytes)
            return QStringLiteral("<p>无法显示该主题：%1</p>").arg(url.path().toHtmlEscaped());
        return m_archive->decodeHtml(*bytes);
    case QTextDocument::StyleSheetResource:
        return bytes ? QVariant(m_archive->decodeText(*bytes)) : QVariant();
    case QTextDocument::ImageResource:
        return bytes ? QVariant(QImage::fromData(*bytes)) : QVariant();
    default:
        return bytes ? QVariant(*bytes) : QVariant();
    }
}

void ChmBrowser::followLink(const QUrl &url)
{
    // The browser hands links over resolved against the page shown.
    const QUrl target = url.isRelative() ? source().resolved(url) : url;
    if (target.scheme() == kScheme)
        setSource(target);
    else
        QDesktopServices::openUrl(target);
}

} // namespace hhctrl
