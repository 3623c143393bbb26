// Where the loader looks for a library named without a folder: the host executable's folder,
// then the platform's library folder, each by full path. A library planted in the current
// directory, in a folder of the dynamic linker's search path (this program runs with an empty
// element, which means the current directory, and the planted folder in LD_LIBRARY_PATH) or in
// a platform folder that others may write to is never loaded, and its entry never runs.

#include "platform/library_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {
bool entryRan()
{
    return qEnvironmentVariableIsSet("VPLATFORM_PLANTED_RAN");
}

QString plantIn(const QString &folder)
{
    const QString file = folder + QStringLiteral("/libPlanted.so");
    QFile::remove(file);
    if (!QFile::copy(QStringLiteral(PLANTED_LIBRARY), file))
        return QString();
    return file;
}
} // namespace

class TestLibrarySearch : public QObject {
    Q_OBJECT
    QString startDir;

private slots:
    void initTestCase()
    {
        startDir = QDir::currentPath();
        QVERIFY(qEnvironmentVariable("LD_LIBRARY_PATH").startsWith(QLatin1Char(':')));
    }
    void cleanup()
    {
        QDir::setCurrent(startDir);
        qunsetenv("VPLATFORM_SYSTEM_DIR");
        qunsetenv("VPLATFORM_PLANTED_RAN");
    }

    void notFromTheCurrentDirectoryOrTheLinkersPath()
    {
        QTemporaryDir cwd;
        QVERIFY(!plantIn(cwd.path()).isEmpty());
        QDir::setCurrent(cwd.path());
        plat::Library lib;
        QVERIFY(!lib.load(QStringLiteral("Planted.dll")));
        QVERIFY2(lib.errorText().contains(QStringLiteral("no such library")), qPrintable(lib.errorText()));
        QVERIFY(!entryRan());
        QCOMPARE(plat::Library::loadCount(QStringLiteral("Planted.dll")), 0);
    }

    void notFromAPlatformFolderOthersMayWrite_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("0777") << 0777 << false;
        QTest::newRow("0775") << 0775 << false;
        QTest::newRow("1777, sticky") << 01777 << false;
        QTest::newRow("0755") << 0755 << true;
        QTest::newRow("0700") << 0700 << true;
    }
    void notFromAPlatformFolderOthersMayWrite()
    {
        QFETCH(int, mode);
        QFETCH(bool, loaded);
        QTemporaryDir folder;
        QVERIFY(!plantIn(folder.path()).isEmpty());
        QCOMPARE(::chmod(QFile::encodeName(folder.path()).constData(), mode_t(mode)), 0);
        qputenv("VPLATFORM_SYSTEM_DIR", QFile::encodeName(folder.path()));
        QCOMPARE(plat::Library::systemDirectory() == folder.path(), loaded);
        plat::Library lib;
        QCOMPARE(lib.load(QStringLiteral("Planted.dll")), loaded);
        QCOMPARE(entryRan(), loaded);
        if (loaded)
            QCOMPARE(lib.filePath(), folder.path() + QStringLiteral("/libPlanted.so"));
        lib.free();
    }

    // A name with a folder is that file and nothing else.
    void fullPathLoadsThatFile()
    {
        QTemporaryDir folder;
        const QString file = plantIn(folder.path());
        plat::Library lib;
        QVERIFY2(lib.load(file), qPrintable(lib.errorText()));
        QCOMPARE(lib.filePath(), file);
        QVERIFY(entryRan());
        lib.free();
        QVERIFY(!lib.load(folder.path() + QStringLiteral("/sub/libPlanted.so")));
    }

    // The host's own folder comes first: the platform's libraries beside this program load.
    void hostFolderFirst()
    {
        plat::Library lib;
        QVERIFY2(lib.load(QStringLiteral("Brenlo.dll")), qPrintable(lib.errorText()));
        QCOMPARE(lib.filePath(), QCoreApplication::applicationDirPath() + QStringLiteral("/libBrenlo.so"));
        lib.free();
    }
};

QTEST_GUILESS_MAIN(TestLibrarySearch)
#include "tst_library_search.moc"
