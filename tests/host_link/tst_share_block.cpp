// The host share block as the library opens, creates and reads it.

#include "host_link/grant.h"
#include "host_link/host_share_block.h"
#include "platform/counted_text.h"
#include "platform/error.h"
#include "platform/gbk.h"
#include "platform/shared_memory.h"

#include <QFile>
#include <QTest>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vorbel;

namespace {
QByteArray systemName()
{
    return QFile::encodeName(plat::SharedMemory::systemName(kHostShareBlockName));
}

// A block made behind the platform's back, as another user's program or a killed host leaves
// it: no holder, the given mode and owner.
void plantBlock(mode_t mode, uid_t owner, const QByteArray &alias)
{
    const int fd = ::shm_open(systemName().constData(), O_RDWR | O_CREAT | O_EXCL, 0600);
    QVERIFY(fd >= 0);
    QCOMPARE(::ftruncate(fd, kHostShareBlockSize), 0);
    QByteArray image(kHostShareBlockSize, '\0');
    image.replace(kDbAliasOffset, alias.size(), alias);
    QCOMPARE(::pwrite(fd, image.constData(), image.size(), 0), ssize_t(image.size()));
    QCOMPARE(::fchmod(fd, mode), 0);
    if (owner != ::geteuid())
        QCOMPARE(::fchown(fd, owner, gid_t(-1)), 0);
    ::close(fd);
}

bool blockExists()
{
    const int fd = ::shm_open(systemName().constData(), O_RDONLY, 0);
    if (fd >= 0)
        ::close(fd);
    return fd >= 0;
}

QString openError()
{
    try {
        OpenHostShareBlock();
    } catch (const plat::Error &e) {
        return e.message();
    }
    return QString();
}
} // namespace

// The host's side, as a program that is not the platform's would make it: its own holder.
class HostSide {
public:
    HostSide(const char *alias, const char *userCode)
    {
        QVERIFY(m_block.create(kHostShareBlockName, kHostShareBlockSize, 2));
        unsigned char *p = m_block.map(kHostShareBlockSize);
        std::memset(p, 0, kHostShareBlockSize);
        plat::gbk::writeFixedField(p, kDbAliasOffset, kDbAliasWidth, QString::fromLatin1(alias));
        plat::gbk::writeFixedField(p, kUserCodeOffset, kUserCodeWidth, QString::fromLatin1(userCode));
        m_block.unmap();
        m_fd = ::shm_open(systemName().constData(), O_RDWR, 0);
    }
    ~HostSide() { ::close(m_fd); }
    int fd() const { return m_fd; }

private:
    plat::SharedMemory m_block;
    int m_fd = -1;
};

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
        // Decoded first, then trimmed: the blanks before a lone lead byte at the end go, and a
        // byte below 33 after a lead byte is never cut out of the middle of a pair.
        QTest::newRow("blanks, then a lone lead byte at the end")
            << QByteArray("ZELDEMO") + QByteArray(22, ' ') + "\xBC" << "ZELDEMO";
        QTest::newRow("lone lead byte alone") << QByteArray(29, ' ') + "\xBC" << "";
        QTest::newRow("0x81 0x22: no pair, the quote stays")
            << QByteArray("\x81\x22") + QByteArray(28, ' ') << QString(QChar(0xFFFD)) + QLatin1Char('"');
        QTest::newRow("0x81 0x7C: one character, no bar")
            << QByteArray("\x81\x7C") + QByteArray(28, ' ') << QString(QChar(0x4E85));
        QTest::newRow("lead byte and a blank") << QByteArray("\xBC ") + QByteArray(28, ' ') << QString(QChar(0xFFFD));
        QTest::newRow("lead byte and a zero byte inside")
            << QByteArray("A\xBC\0B", 4) + QByteArray(26, ' ') << QString(QLatin1Char('A')) + QChar(0xFFFD) + QChar(0) + QLatin1Char('B');
        QByteArray controls;
        for (int c = 0; c <= 32; ++c)
            controls += char(c);
        QTest::newRow("codes 0 to 32 around Chinese")
            << controls.left(10) + plat::gbk::fromUnicode(QStringLiteral("张伟")) + controls.right(16) << "张伟";
        QTest::newRow("codes 0 to 32 between Chinese stay")
            << QByteArray("\t") + plat::gbk::fromUnicode(QStringLiteral("张")) + QByteArray("\x01 \x1f", 3)
                   + plat::gbk::fromUnicode(QStringLiteral("伟")) + QByteArray(22, '\0')
            << QStringLiteral("张\x01 \x1f伟");
    }
    void fieldTrimming()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QCOMPARE(plat::gbk::readFixedField(reinterpret_cast<const unsigned char *>(bytes.constData()), 0, 30), expected);
    }

    // A fixed field is written up to the last whole character that fits, never half of one.
    void fixedFieldWrite_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("fits");
        const QByteArray zhang = plat::gbk::fromUnicode(QStringLiteral("张")), wei = plat::gbk::fromUnicode(QStringLiteral("伟"));
        QTest::newRow("three characters in five bytes") << QStringLiteral("张伟林") << 5 << zhang + wei + " " << false;
        QTest::newRow("two characters in four bytes") << QStringLiteral("张伟") << 4 << zhang + wei << true;
        QTest::newRow("letter then character in two bytes") << QStringLiteral("A张") << 2 << QByteArray("A ") << false;
        QTest::newRow("short text filled with blanks") << QStringLiteral("QU") << 5 << QByteArray("QU   ") << true;
        QTest::newRow("ASCII cut") << QStringLiteral("ABCDEFG") << 5 << QByteArray("ABCDE") << false;
    }
    void fixedFieldWrite()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, fits);
        unsigned char field[8];
        std::memset(field, 0xEE, sizeof field);
        QCOMPARE(plat::gbk::writeFixedField(field, 1, width, text), fits);
        QCOMPARE(QByteArray(reinterpret_cast<char *>(field) + 1, width), bytes);
        QCOMPARE(field[0], (unsigned char)0xEE);
        QCOMPARE(field[1 + width], (unsigned char)0xEE);
        QCOMPARE(plat::gbk::readFixedField(field, 1, width), plat::gbk::readFixedField(bytes));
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

    // The name is the user's own, as a named mapping belongs to one session.
    void nameCarriesTheUser()
    {
        QVERIFY(systemName().endsWith("ZelCenterVirual." + QByteArray::number(::geteuid())));
        QVERIFY(OpenHostShareBlock());
        struct stat st {};
        QCOMPARE(::stat(("/dev/shm" + systemName()).constData(), &st), 0);
        QCOMPARE(st.st_uid, ::geteuid());
        QCOMPARE(int(st.st_mode & 0777), 0600);
    }

    // A block that others may read or write, or that another user made, is never used: it
    // could hand the password to its maker, or choose the database. It stays as it was.
    void foreignBlocksAreRefused_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("otherOwner");
        QTest::newRow("0666, ours") << 0666 << false;
        QTest::newRow("0640, ours") << 0640 << false;
        QTest::newRow("0602, ours") << 0602 << false;
        QTest::newRow("0600, another user's") << 0600 << true;
    }
    void foreignBlocksAreRefused()
    {
        QFETCH(int, mode);
        QFETCH(bool, otherOwner);
        if (otherOwner && ::geteuid() != 0)
            QSKIP("giving a block to another user needs root");
        plantBlock(mode_t(mode), otherOwner ? uid_t(65534) : ::geteuid(), "EVILDB");
        QCOMPARE(openError(), QStringLiteral("Error creating or open memory mapped file"));
        QVERIFY(!HostShareBlockMapped());
        plat::SharedMemory host;
        QVERIFY(!host.create(kHostShareBlockName, kHostShareBlockSize, 2));
        QCOMPARE(host.status(), plat::SharedMemory::Status::Refused);
        QVERIFY(blockExists()); // not ours to remove
    }

    // The host shrinks its block after the library mapped it: the next read is an error with
    // the mapping's text, not a bus error.
    void shrunkBlockIsAnError()
    {
        HostSide host("ZELDB", "AB");
        QVERIFY(OpenHostShareBlock());
        QCOMPARE(ReadHostShareField(kUserCodeOffset, kUserCodeWidth), QStringLiteral("AB"));
        QCOMPARE(::ftruncate(host.fd(), 200), 0);
        try {
            ReadHostShareField(kUserCodeOffset, kUserCodeWidth);
            QFAIL("no error");
        } catch (const plat::Error &e) {
            QCOMPARE(e.message(), QStringLiteral("Error Mapping the memory file"));
        }
        QCOMPARE(ReadHostShareField(kDbAliasOffset, kDbAliasWidth), QStringLiteral("ZELDB")); // still inside
    }

    // Two hosts of one user share the block: the one that goes first neither removes it nor
    // breaks the other; the last one to let go removes it.
    void lastHolderRemovesTheBlock()
    {
        plat::SharedMemory first;
        QVERIFY(first.create(kHostShareBlockName, kHostShareBlockSize, 2));
        QVERIFY(first.createdHere());
        plat::SharedMemory second;
        QVERIFY(second.create(kHostShareBlockName, kHostShareBlockSize, 2));
        QVERIFY(!second.createdHere()); // the first host's live block
        QVERIFY(OpenHostShareBlock());
        first.close();
        QVERIFY(blockExists());
        CloseHostShareBlock();
        QVERIFY(blockExists());
        QVERIFY(OpenHostShareBlock()); // the second host's library still finds it
        CloseHostShareBlock();
        second.close();
        QVERIFY(!blockExists());
    }

    // The same across processes: a child process holds the block while this one lets go.
    void anotherProcessKeepsTheBlock()
    {
        plat::SharedMemory mine;
        QVERIFY(mine.create(kHostShareBlockName, kHostShareBlockSize, 2));
        int toChild[2], fromChild[2];
        QCOMPARE(::pipe(toChild), 0);
        QCOMPARE(::pipe(fromChild), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            plat::SharedMemory theirs;
            char c = theirs.openExisting(kHostShareBlockName) ? 'y' : 'n';
            (void)!::write(fromChild[1], &c, 1);
            (void)!::read(toChild[0], &c, 1); // until the parent has let go
            theirs.close();
            ::_exit(0);
        }
        char answer = 0;
        QCOMPARE(::read(fromChild[0], &answer, 1), ssize_t(1));
        QCOMPARE(answer, 'y');
        mine.close();
        QVERIFY(blockExists());
        (void)!::write(toChild[1], "x", 1);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(!blockExists());
        for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]})
            ::close(fd);
    }

    // A host that was killed leaves its block behind with nobody holding it: the library does
    // not read its stale login, and the next host replaces it with a block of its own.
    void staleBlockOfADeadHostIsReplaced()
    {
        const pid_t child = ::fork();
        if (child == 0) {
            plat::SharedMemory dying;
            if (dying.create(kHostShareBlockName, kHostShareBlockSize, 2)) {
                unsigned char *p = dying.map(kHostShareBlockSize);
                plat::gbk::writeFixedField(p, kDbAliasOffset, kDbAliasWidth, QStringLiteral("STALE"));
                plat::gbk::writeFixedField(p, kDbPasswordOffset, kDbPasswordWidth, QStringLiteral("secret"));
            }
            ::_exit(0); // killed: nothing closed, no destructor ran
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(blockExists());

        plat::SharedMemory probe;
        QVERIFY(!probe.openExisting(kHostShareBlockName));
        QCOMPARE(probe.status(), plat::SharedMemory::Status::Missing);
        QVERIFY(!blockExists()); // a block nobody holds is gone

        plantBlock(0600, ::geteuid(), "STALE");
        plat::SharedMemory host;
        QVERIFY(host.create(kHostShareBlockName, kHostShareBlockSize, 2));
        QVERIFY(host.createdHere());
        QVERIFY(OpenHostShareBlock());
        QCOMPARE(ReadHostShareField(kDbAliasOffset, kDbAliasWidth), QString());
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
