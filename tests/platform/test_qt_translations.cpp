// Qt's own texts in the library's language: Chinese unless the setting or the host's own default
// locale asks for another, and the system's Chinese translations of Qt put in place once.

#include "platform/qt_translations.h"

#include <QApplication>
#include <QTest>

class QtTranslationsTest : public QObject {
    Q_OBJECT

private slots:
    void language_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("language");
        QTest::newRow("Chinese asked for") << "zh_CN" << "zh_CN";
        QTest::newRow("any Chinese") << "zh_TW" << "zh_CN";
        QTest::newRow("English asked for") << "en" << "en";
        QTest::newRow("C") << "C" << "en";
        QTest::newRow("nothing asked for, under the C locale") << "" << "zh_CN";
    }

    void language()
    {
        QFETCH(QString, setting);
        QFETCH(QString, language);
        qputenv("VPLATFORM_QT_LANGUAGE", setting.toUtf8());
        QCOMPARE(plat::qtLanguage(), language);
    }

    // A host that sets a default locale of its own has the library's texts in that language.
    void theHostsOwnDefault()
    {
        qputenv("VPLATFORM_QT_LANGUAGE", "");
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        QCOMPARE(plat::libraryLocale().language(), QLocale::English);
        QCOMPARE(plat::qtLanguage(), QStringLiteral("en"));
        QLocale::setDefault(QLocale::system());
        QCOMPARE(plat::libraryLocale(), QLocale(QLocale::Chinese, QLocale::China));
    }

    void chineseDialogTexts()
    {
        qputenv("VPLATFORM_QT_LANGUAGE", "en");
        QVERIFY(!plat::installQtTranslations());
        QCOMPARE(QCoreApplication::translate("QPrintPreviewDialog", "Print"), QStringLiteral("Print"));
        qputenv("VPLATFORM_QT_LANGUAGE", "zh_CN");
        QVERIFY2(plat::installQtTranslations(), "Qt's Chinese translations (qt6-translations-l10n) are installed");
        QCOMPARE(QCoreApplication::translate("QPrintPreviewDialog", "Print"), QStringLiteral("打印"));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Save As"), QStringLiteral("另存为"));
        QVERIFY(plat::installQtTranslations()); // once: the second call finds them in place
    }
};

QTEST_MAIN(QtTranslationsTest)
#include "test_qt_translations.moc"
