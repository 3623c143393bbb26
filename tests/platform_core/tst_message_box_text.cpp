// The application object's message box shows its text as plain text: a shelf code or goods
// name that looks like markup is shown as typed.

#include "platform/application.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class TestMessageBoxText : public QObject {
    Q_OBJECT
private slots:
    void textIsPlain_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("bold markup") << QStringLiteral("确实要删除货架<b>A01</b>吗？");
        QTest::newRow("a whole document") << QStringLiteral("<html><body><h1>x</h1></body></html>");
        QTest::newRow("entity") << QStringLiteral("商品&lt;1&gt;");
    }
    void textIsPlain()
    {
        QFETCH(QString, text);
        plat::Application app(QStringLiteral("test"));
        Qt::TextFormat format = Qt::AutoText;
        QString shown;
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            format = box->textFormat();
            for (QLabel *label : box->findChildren<QLabel *>())
                if (label->objectName() == QLatin1String("qt_msgbox_label"))
                    shown = label->text();
            box->done(0);
        });
        app.messageBox(text, QStringLiteral("管理系统"), plat::MB_ICONWARNING);
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(shown, text);
    }

    // A short message does not make the box narrower than its caption needs, title-bar
    // buttons included; the mass-delete question has "否" as its default.
    void captionIsNotCut()
    {
        plat::Application app(QStringLiteral("test"));
        const QString caption = QStringLiteral("管理系统");
        int width = 0, needed = 0;
        QString defaultButton;
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            width = box->width();
            needed = box->fontMetrics().horizontalAdvance(caption) + 96;
            defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
            box->defaultButton()->click();
        });
        const int answer = app.messageBox(QStringLiteral("好"), caption,
                                          plat::MB_YESNO | plat::MB_ICONQUESTION | plat::MB_DEFBUTTON2);
        QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(needed)));
        QCOMPARE(defaultButton, QStringLiteral("否(&N)"));
        QCOMPARE(answer, int(plat::IDNO));
    }
};

QTEST_MAIN(TestMessageBoxText)
#include "tst_message_box_text.moc"
