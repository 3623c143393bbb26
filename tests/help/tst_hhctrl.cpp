// The parts of the HTML Help control: the keyword index read from a sitemap, the help file's
// own data, the decoding of its texts, and the index and topic panes of the help window.

#include "platform/gbk.h"
#include "tools/hhctrl/chm_archive.h"
#include "tools/hhctrl/help_window.h"
#include "tools/hhctrl/keyword_index.h"

#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTextCodec>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>

using namespace hhctrl;

namespace {
// Typed text that is no Latin-1 (keyClicks takes Latin-1 only), as an input method delivers it.
void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Clicks the link with `href` in the page shown.
bool clickLink(QTextBrowser *browser, const QString &href)
{
    // Walks the laid-out text fragment by fragment, as a link is no widget but a character format.
    // The address is compared as the page writes it, relative and without a leading slash.
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().anchorHref() != href)
                continue;
            QTextCursor cursor(browser->document());
            // One past the start puts the cursor between the first and second character of the
            // link; two pixels to the left of it then lies on the first character. cursorRect() is
            // in viewport coordinates, so the click goes to the viewport, which must be shown and
            // laid out.
            cursor.setPosition(fragment.position() + 1);
            const QPoint at = browser->cursorRect(cursor).center() - QPoint(2, 0);
            QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            // True only says that the link was found and clicked; whether it led anywhere is for
            // the caller to check by the topic.
            return true;
        }
    }
    return false;
}

QString demoHelpFile()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Help/ZelHelp.chm");
}

// A sitemap written as help authoring tools write it, with the forms they vary in.
QString sitemap()
{
    QFile file(QFINDTESTDATA("keywords.hhk"));
    // A file that cannot be read gives an empty sitemap, which readsSitemap notices by the number
    // of entries.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}
} // namespace

// Goes from the inside out: the keyword index, the archive, then the window that uses both. Each
// function makes its own objects, so none depends on what another left behind.
class TestHtmlHelpControl : public QObject {
    Q_OBJECT

private slots:
    void readsSitemap()
    {
        const KeywordIndex index = KeywordIndex::parse(sitemap());
        const QList<IndexEntry> &e = index.entries();
        QCOMPARE(e.size(), 5);
        QCOMPARE(e[0].keyword, QStringLiteral("Shelf"));
        QCOMPARE(e[0].level, 0);
        // A keyword can have several topics, kept in the file's order. The order matters, since a
        // lookup of Shelf takes the first one, window.htm.
        QCOMPARE(e[0].topics.size(), 2);
        QCOMPARE(e[0].topics[0].title, QStringLiteral("The window"));
        QCOMPARE(e[0].topics[0].local, QStringLiteral("window.htm"));
        QCOMPARE(e[0].topics[1].title, QStringLiteral("The editor"));
        // The path stays as the sitemap writes it, with its backslash and the position after "#";
        // the index does not normalise it.
        QCOMPARE(e[0].topics[1].local, QStringLiteral("sub\\editor.htm#fields"));
        QCOMPARE(e[1].keyword, QStringLiteral("Add shelf"));
        QCOMPARE(e[1].level, 1);
        // A nested keyword carries its parent's name in the qualified form, joined by a comma and
        // a blank, so that it can be looked up by either form.
        QCOMPARE(e[1].qualified, QStringLiteral("Shelf, Add shelf"));
        QCOMPARE(e[1].topics[0].title, QStringLiteral("Add shelf"));
        QCOMPARE(e[2].keyword, QStringLiteral("Prices & formats"));
        QCOMPARE(e[2].level, 0);
        QCOMPARE(e[2].topics[0].local, QStringLiteral("/prices.htm"));
        // Written in lower case although the keyword is Shelf, so following a reference must
        // ignore case just as a lookup does.
        QCOMPARE(e[3].seeAlso, QStringLiteral("shelf"));
        QVERIFY(e[3].topics.isEmpty());
        QCOMPARE(e[4].keyword, QStringLiteral("Loop"));
    }

    void findsTopic_data()
    {
        QTest::addColumn<QString>("keywords");
        QTest::addColumn<QString>("topic");
        QTest::newRow("keyword") << QStringLiteral("Shelf") << QStringLiteral("window.htm");
        QTest::newRow("other case, blanks around") << QStringLiteral("  sHELF ") << QStringLiteral("window.htm");
        QTest::newRow("nested keyword") << QStringLiteral("add shelf") << QStringLiteral("editor.htm");
        QTest::newRow("nested, qualified") << QStringLiteral("Shelf, Add shelf") << QStringLiteral("editor.htm");
        QTest::newRow("entity in keyword") << QStringLiteral("Prices & formats") << QStringLiteral("/prices.htm");
        // Semicolons separate alternatives, tried from the left: Nothing is unknown, the empty
        // part is passed over, Add shelf is found and gives editor.htm, and Shelf no longer
        // matters. The comma of a qualified keyword separates nothing.
        QTest::newRow("first known of a list") << QStringLiteral("Nothing;;Add shelf;Shelf") << QStringLiteral("editor.htm");
        QTest::newRow("see also") << QStringLiteral("Mapping") << QStringLiteral("window.htm");
        // A reference is not followed on to another reference. The lookup ends without a topic, so
        // entries that refer to each other cannot keep it running.
        QTest::newRow("see also to a see also") << QStringLiteral("Loop") << QString();
        QTest::newRow("unknown") << QStringLiteral("Nothing") << QString();
        QTest::newRow("part of a keyword") << QStringLiteral("Shel") << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("site properties are no keyword") << QStringLiteral("not a keyword") << QString();
    }

    void findsTopic()
    {
        QFETCH(QString, keywords);
        QFETCH(QString, topic);
        QCOMPARE(KeywordIndex::parse(sitemap()).topicFor(keywords), topic);
    }

    // Unlike topicFor(), which finds nothing for "Shel", this takes the beginning of a keyword, as
    // typing in the index needs: "pri" gives entry 2, Prices & formats. Without a match, and for
    // empty text, the result is -1 and not the first entry.
    void nearestKeyword()
    {
        const KeywordIndex index = KeywordIndex::parse(sitemap());
        QCOMPARE(index.nearest(QStringLiteral("pri")), 2);
        QCOMPARE(index.nearest(QStringLiteral("SHELF")), 0);
        QCOMPARE(index.nearest(QStringLiteral("x")), -1);
        QCOMPARE(index.nearest(QString()), -1);
    }

    void readsDemoFile()
    {
        ChmArchive archive;
        // The same object is opened again below, so a failed open must leave it closed but still
        // usable.
        QVERIFY(!archive.open(QStringLiteral("/nonexistent/ZelHelp.chm")));
        QVERIFY(!archive.isOpen());
        QVERIFY(archive.open(demoHelpFile()));
        QCOMPARE(archive.title(), QStringLiteral("管理系统帮助"));
        QCOMPARE(archive.defaultTopic(), QStringLiteral("default.htm"));
        QCOMPARE(archive.indexPath(), QStringLiteral("/ZelHelp.hhk"));
        // Other capitals, a backslash and no leading slash: names in the archive have to be found
        // however a page writes them.
        const std::optional<QByteArray> picture = archive.read(QStringLiteral("Images\\Shelf_Goods.png"));
        QVERIFY(picture);
        // Decoding the picture checks the bytes as well as the presence of the entry, since
        // damaged data would not give an image of this size.
        QCOMPARE(QImage::fromData(*picture).size(), QSize(480, 270));
        QVERIFY(!archive.read(QStringLiteral("/nothere.htm")));
    }

    void decodesTexts_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        const QString simplified = QStringLiteral("货架－商品对照");
        // Big5 has no code for simplified characters such as 货, so its row needs the traditional
        // spelling, both as input and as the expected text.
        const QString traditional = QStringLiteral("貨架－商品對照");
        const QByteArray gbk = plat::gbk::fromUnicode(simplified);
        const QByteArray big5 = QTextCodec::codecForName("Big5")->fromUnicode(traditional);
        const QByteArray utf8 = simplified.toUtf8();
        QTest::newRow("gb2312 declared")
            << QByteArray("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\"></head><body>") + gbk
            << simplified;
        QTest::newRow("big5 declared, not the language's")
            << QByteArray("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=big5\"></head><body>") + big5
            << traditional;
        QTest::newRow("utf-8 declared") << QByteArray("<html><head><meta charset=\"utf-8\"></head><body>") + utf8 << simplified;
        // These last two rows fix the order when a page declares nothing: bytes that are valid
        // UTF-8 are read as such, and others by the code page of the help file's language. A
        // declared charset comes before both, as the Big5 row shows.
        QTest::newRow("utf-8, nothing declared") << QByteArray("<html><body>") + utf8 << simplified;
        QTest::newRow("the language's code page, nothing declared") << QByteArray("<html><body>") + gbk << simplified;
    }

    void decodesTexts()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        ChmArchive archive;
        QVERIFY(archive.open(demoHelpFile())); // its language is Chinese (PRC), so GBK
        const QString decoded = archive.decodeHtml(bytes);
        // The decoded text still has the markup in front, so only its end is compared.
        QVERIFY2(decoded.endsWith(text), qPrintable(decoded));
    }

    void indexKeyboard()
    {
        HelpWindow window;
        QVERIFY(window.openFile(demoHelpFile()));
        window.show();
        window.showIndex(QString());
        QVERIFY(window.isIndexShown());
        QCOMPARE(window.topicUrl(), QStringLiteral("/default.htm")); // the file's default topic
        auto *keywordBox = window.findChild<QLineEdit *>();
        auto *list = window.findChild<QListWidget *>();
        QVERIFY(keywordBox && list);
        // The keyword 货架 does not begin with the text typed, dash included, so the selection has
        // to move on to 货架－商品对照.
        typeText(keywordBox, QStringLiteral("货架－"));
        QCOMPARE(list->currentItem()->text(), QStringLiteral("货架－商品对照"));
        QTest::keyClick(keywordBox, Qt::Key_Return);
        QCOMPARE(window.topicUrl(), QStringLiteral("/shelf_goods.htm"));
        QVERIFY(window.isIndexShown()); // the user goes on in the index

        // A nested keyword is listed indented; Enter in the list opens its topic.
        list->setFocus();
        // The position in keywords() is used as the list row, so both must keep the same order.
        // keywords() holds the plain names; only the list adds four blanks for a nested one.
        list->setCurrentRow(int(window.keywords().indexOf(QStringLiteral("修改货架"))));
        QCOMPARE(list->currentItem()->text(), QStringLiteral("    修改货架"));
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(window.topicUrl(), QStringLiteral("/shelf_editor.htm"));

        // A "See Also" keyword leads to the topic of the one it names.
        list->setCurrentRow(int(window.keywords().indexOf(QStringLiteral("对照表"))));
        QTest::keyClick(list, Qt::Key_Return);
        // The topic before this was /shelf_editor.htm, so the check cannot pass on a value left
        // over from the earlier 货架－商品对照.
        QCOMPARE(window.topicUrl(), QStringLiteral("/shelf_goods.htm"));
    }

    void topicReadsFromFile()
    {
        HelpWindow window;
        QVERIFY(window.openFile(demoHelpFile()));
        // Given without a leading slash, and reported with one; the position after "#" is kept.
        // The window is not shown yet, so loading a page must not depend on its being visible.
        window.showTopic(QStringLiteral("shelf_goods.htm#print"));
        QVERIFY(!window.isIndexShown());
        QCOMPARE(window.topicUrl(), QStringLiteral("/shelf_goods.htm#print"));
        auto *browser = window.findChild<QTextBrowser *>();
        QVERIFY(browser);
        QVERIFY(browser->toPlainText().startsWith(QStringLiteral("货架－商品对照")));
        // The picture and the style sheet that the page names come out of the file.
        const QImage picture = browser->document()->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("images/shelf_goods.png"))).value<QImage>();
        QCOMPARE(picture.size(), QSize(480, 270));
        const QString styles = browser->loadResource(QTextDocument::StyleSheetResource, QUrl(QStringLiteral("help.css"))).toString();
        QVERIFY(styles.contains(QStringLiteral("h1 {")));

        // A link between pages stays in the file, from the page that a link opened too.
        window.show();
        // clickLink() needs a window on the screen, because the place of the link comes from the
        // finished layout.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.showTopic(QStringLiteral("default.htm"));
        QVERIFY(clickLink(browser, QStringLiteral("add_goods.htm")));
        QCOMPARE(window.topicUrl(), QStringLiteral("/add_goods.htm"));
        // The address is relative and the page it stands on was itself opened by a link, so this
        // fails if a click does not also update the page that addresses are resolved against.
        QVERIFY(clickLink(browser, QStringLiteral("query_condition.htm")));
        QCOMPARE(window.topicUrl(), QStringLiteral("/query_condition.htm"));

        window.showTopic(QStringLiteral("nothere.htm"));
        // A missing topic is reported in the page itself, with the path in its normalised form.
        QCOMPARE(browser->toPlainText(), QStringLiteral("无法显示该主题：/nothere.htm"));
    }

    // A file that is missing between two lookups of the same topic: the topic shows again.
    void reopensAfterMissingFile()
    {
        HelpWindow window;
        QVERIFY(window.openFile(demoHelpFile()));
        window.showTopic(QStringLiteral("shelf_goods.htm"));
        auto *browser = window.findChild<QTextBrowser *>();

        // The failed open must clear the page, topic and title of the previous file, or the window
        // would show old help under an error message.
        QVERIFY(!window.openFile(QStringLiteral("/nonexistent/ZelHelp.chm")));
        QCOMPARE(window.message(), QStringLiteral("无法打开帮助文件：/nonexistent/ZelHelp.chm"));
        QCOMPARE(window.topicUrl(), QString());
        QCOMPARE(browser->toPlainText(), QString());
        QCOMPARE(window.windowTitle(), QStringLiteral("帮助"));

        QVERIFY(window.openFile(demoHelpFile()));
        QCOMPARE(window.message(), QString());
        // Asks for the very topic shown before the failure. A window that still took it for the
        // current one would skip loading and leave the page empty, so the text is checked as well
        // as the address.
        window.showTopic(QStringLiteral("shelf_goods.htm"));
        QCOMPARE(window.topicUrl(), QStringLiteral("/shelf_goods.htm"));
        QVERIFY(browser->toPlainText().startsWith(QStringLiteral("货架－商品对照")));
    }
};

QTEST_MAIN(TestHtmlHelpControl)
#include "tst_hhctrl.moc"
