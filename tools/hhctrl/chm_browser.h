#pragma once
// A text browser whose pages, style sheets and pictures come out of a help file. Pages have
// URLs of the scheme "chm" with the path inside the archive ("chm:/topic.htm#anchor"), so that
// links between them resolve as web links do; links of other schemes leave for the desktop.

#include <QTextBrowser>

namespace hhctrl {

class ChmArchive;

class ChmBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit ChmBrowser(QWidget *parent = nullptr);

    // The archive to read from (not owned); nullptr shows nothing.
    void setArchive(const ChmArchive *archive) { m_archive = archive; }

    // The URL of a page named as the index names it ("topic.htm#anchor", "sub\\topic.htm").
    static QUrl pageUrl(const QString &local);
    // The page shown as its path in the archive, with "#anchor" when there is one; empty when none.
    QString topic() const;
    // Shows no page and forgets the pages shown before.
    void clearPage();

    // A page that the archive lacks shows a line that names it.
    QVariant loadResource(int type, const QUrl &name) override;

private:
    void followLink(const QUrl &url);

    const ChmArchive *m_archive = nullptr;
    // The browser keeps its last source through clear(), so whether a page shows is kept here.
    bool m_pageShown = false;
};

} // namespace hhctrl
