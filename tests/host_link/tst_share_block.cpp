// The host share block as the library opens, creates and reads it.

#include "host_link/grant.h"
#include "host_link/host_share_block.h"
#include "platform/counted_text.h"
#include "platform/error.h"
#include "platform/gbk.h"
#include "platform/shared_memory.h"

#include <QTest>
#include <cstring>

using namespace vorbel;

class TestShareBlock : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        CloseHostShareBlock();
        plat::SharedMemory::remove(kHostShareBlockName);
    }

    void fieldTrimming_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("alias and 25 blanks") << QByteArray("ZELDB") + QByteArray(25, ' ') << "ZELDB";
        QTest::newRow("alias and 25 zeros") << QByteArray("ZELDB") + QByteArray(25, '\0') << "ZELDB";
        QTest::newRow("only blanks") << QByteArray(30, ' ') << "";
        QTest::newRow("control characters both ends") << QByteArray("\t\r AB C\x01\x1f") + QByteArray(21, '\0') << "AB C";
        QTest::newRow("zero byte inside is kept") << QByteArray("AB\0CD", 5) + QByteArray(25, ' ') << QString::fromLatin1("AB\0CD", 5);
        QTest::newRow("GBK text") << plat::gbk::fromUnicode(QStringLiteral("货架")) + QByteArray(26, ' ') << "货架";
    }
    void fieldTrimming()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QCOMPARE(plat::gbk::readFixedField(reinterpret_cast<const unsigned char *>(bytes.constData()), 0, 30), expected);
    }

    // The host made the block: the library reads its fields and never writes it.
    void opensTheHostsBlockWithoutWriting()
    {
        plat::SharedMemory host;
        QVERIFY(host.create(kHostShareBlockName, kHostShareBlockSize, 2));
        unsigned char *p = host.map(kHostShareBlockSize);
        std::memset(p, 0xEE, kHostShareBlockSize);
        std::memcpy(p + kDbPasswordOffset, "          ", 10);
        std::memcpy(p + kDbAliasOffset, "ZELDB                         ", 30);
        std::memcpy(p + kUserCodeOffset, "  AB ", 5);
        const QByteArray before(reinterpret_cast<char *>(p), kHostShareBlockSize);

        QVERIFY(OpenHostShareBlock());
        QCOMPARE(ReadHostShareField(kDbPasswordOffset, kDbPasswordWidth), QString());
        QCOMPARE(ReadHostShareField(kDbAliasOffset, kDbAliasWidth), QStringLiteral("ZELDB"));
        QCOMPARE(ReadHostShareField(kUserCodeOffset, kUserCodeWidth), QStringLiteral("AB"));
        CloseHostShareBlock();
        QCOMPARE(QByteArray(reinterpret_cast<char *>(p), kHostShareBlockSize), before);
    }

    // Without a host the library creates the block: 388 bytes, the last four zero, fields empty.
    void createsTheBlockWhenTheHostMadeNone()
    {
        QVERIFY(OpenHostShareBlock());
        plat::SharedMemory other;
        QVERIFY(other.openExisting(kHostShareBlockName));
        QVERIFY(other.map(kHostShareBlockSize));
        QVERIFY(!other.map(kHostShareBlockSize + 1)); // exactly 388 bytes
        unsigned char *p = other.map(kHostShareBlockSize);
        QCOMPARE(QByteArray(reinterpret_cast<char *>(p) + 384, 4), QByteArray(4, '\0'));
        QCOMPARE(ReadHostShareField(kDbAliasOffset, kDbAliasWidth), QString());
        QCOMPARE(ReadHostShareField(kDbPasswordOffset, kDbPasswordWidth), QString());
        other.close();
        // The block the library made goes away with its last handle.
        CloseHostShareBlock();
        plat::SharedMemory gone;
        QVERIFY(!gone.openExisting(kHostShareBlockName));
    }

    void failures()
    {
        // An unknown system family creates nothing.
        try {
            OpenHostShareBlock(3);
            QFAIL("no error");
        } catch (const plat::Error &e) {
            QCOMPARE(e.message(), QStringLiteral("Error creating or open memory mapped file"));
        }
        // A block too small for the layout cannot be mapped.
        plat::SharedMemory small;
        QVERIFY(small.create(kHostShareBlockName, 100, 2));
        try {
            OpenHostShareBlock();
            QFAIL("no error");
        } catch (const plat::Error &e) {
            QCOMPARE(e.message(), QStringLiteral("Error Mapping the memory file"));
        }
        QVERIFY(!HostShareBlockMapped());
    }

    void rightsFlags_data()
    {
        QTest::addColumn<QByteArray>("add");
        QTest::addColumn<QByteArray>("edit");
        QTest::addColumn<QByteArray>("del");
        QTest::addColumn<QString>("granted"); // add, edit, delete
        QTest::newRow("Y, lower y, length 0") << QByteArray("\x01Y") << QByteArray("\x01y") << QByteArray("\x00Y", 2) << "100";
        QTest::newRow("all Y") << QByteArray("\x01Y") << QByteArray("\x01Y") << QByteArray("\x01Y") << "111";
        QTest::newRow("blank, N, length 2") << QByteArray("\x01 ") << QByteArray("\x01N") << QByteArray("\x02Y") << "000";
    }
    void rightsFlags()
    {
        QFETCH(QByteArray, add);
        QFETCH(QByteArray, edit);
        QFETCH(QByteArray, del);
        QFETCH(QString, granted);
        unsigned char raw[20];
        std::memset(raw, 0xA5, sizeof raw); // reserved bytes hold anything
        std::memset(raw, 0, 4);
        std::memcpy(raw + 6, add.constData(), 2);
        std::memcpy(raw + 8, edit.constData(), 2);
        std::memcpy(raw + 10, del.constData(), 2);
        TGrantCtrl record;
        std::memcpy(&record, raw, sizeof record);
        const GrantCopy copy(record);
        QCOMPARE(QString("%1%2%3").arg(int(copy.addRight())).arg(int(copy.editRight())).arg(int(copy.deleteRight())), granted);
    }

    // The window's copy holds its own reference to the record's text, released with the copy.
    void grantCopyHoldsTheText()
    {
        TGrantCtrl record;
        std::memset(&record, 0, sizeof record);
        record.GrantText = plat::text::create("rights of the host");
        {
            GrantCopy copy(record);
            GrantCopy second = copy;
            QCOMPARE(plat::text::refCount(record.GrantText), 3);
        }
        QCOMPARE(plat::text::refCount(record.GrantText), 1);
        plat::text::release(record.GrantText);
        QCOMPARE(plat::text::refCount(record.GrantText), 0);
    }
};

QTEST_GUILESS_MAIN(TestShareBlock)
#include "tst_share_block.moc"
