// Two workstations, each a process with its own connection and register, meeting on one
// database: one of them is held inside its transaction by a trigger that waits (on
// PostgreSQL for an advisory lock the test holds, on the embedded database for a file the
// test removes) while the other acts, so the window between their statements is certain.
// Each case ends in a check of the database: no goods without a shelf, no shelf twice, and
// every refusal told in the window's words with the server's text only under them.

#include "test_database.h"
#include "test_schema.h"

#include "shelf/shelf_register.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace testing_support;
using vorbel::ShelfRegister;

namespace {
const QStringList kRows = {
    "insert into goods (incode, fname, snprc) values ('G1','可乐',2.5), ('G2','雪碧',3), ('G3','矿泉水',1), ('G4','橙汁',8.8)",
    "insert into shelf (ShelfCode, ShelfName, ShelfType, ShelfSpecs, FzPep) values ('A01','饮料','立式','4层','张伟'), "
    "('A02','零食','立式','4层','张伟')",
    "insert into shelfspdz (ShelfCode, InCode) values ('A01','G1'), ('A01','G2')",
};
constexpr int kLockTimeoutMs = 8000;

// One workstation process.
class Workstation {
public:
    Workstation(const TestDatabase &db, const QString &gate, int lockTimeoutMs = kLockTimeoutMs)
    {
        const bool embedded = db.driver() == Driver::Embedded;
        QStringList args{embedded ? QStringLiteral("sqlite") : QStringLiteral("odbc"), db.target(),
                         QString::number(lockTimeoutMs)};
        if (db.driver() != Driver::PostgreSql)
            args << gate;
        m_process.start(QStringLiteral(WORKSTATION_PROGRAM), args);
        m_started = m_process.waitForStarted(10000) && reply(20000).startsWith(QLatin1String("ok"));
    }
    ~Workstation()
    {
        m_process.write("quit\n");
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }
    bool started() const { return m_started; }
    void send(const QString &command) { m_process.write(command.toUtf8() + '\n'); }
    // The next answer line ("" when none came within `ms`).
    QString reply(int ms = 30000)
    {
        QElapsedTimer waited;
        waited.start();
        while (!m_process.canReadLine() && waited.elapsed() < ms)
            m_process.waitForReadyRead(int(qMax<qint64>(1, ms - waited.elapsed())));
        if (!m_process.canReadLine())
            return QString();
        return QString::fromUtf8(m_process.readLine()).trimmed().replace(QLatin1String("\\n"), QLatin1String("\n"));
    }
    bool repliedWithin(int ms) { return m_process.canReadLine() || m_process.waitForReadyRead(ms); }

private:
    QProcess m_process;
    bool m_started = false;
};

// The outcome of a refusal: its first line is the window's own, the server's text under it.
bool toldInOwnWords(const QString &reply)
{
    if (!reply.startsWith(QLatin1String("fail ")))
        return true;
    const QString first = reply.mid(5).section(QLatin1Char('\n'), 0, 0);
    return first == ShelfRegister::kShelfBusyMessage || first == ShelfRegister::kCodeTakenMessage
        || first == ShelfRegister::kShelfDeletedMessage;
}
} // namespace

class TestWorkstations : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db;
    QTemporaryDir dir;
    QString gateFile;

    void setUp(Driver driver)
    {
        db = std::make_unique<TestDatabase>(driver, shelfSchema(driver) + kRows);
        gateFile = dir.filePath(QStringLiteral("gate"));
        QFile::remove(gateFile);
        QFile::remove(gateFile + QStringLiteral(".taken"));
    }

    // The first transaction that writes `operation` on `table` waits inside, after the row
    // was written, until the gate opens.
    void waitingTrigger(const QString &table, const QString &operation)
    {
        if (db->driver() == Driver::PostgreSql) {
            db->exec("create sequence vtest_gate_turn");
            db->exec("create function vtest_gate() returns trigger language plpgsql as $$ begin "
                     "if nextval('vtest_gate_turn') = 1 then perform pg_advisory_lock_shared(4242); "
                     "perform pg_advisory_unlock_shared(4242); end if; return null; end $$");
            db->exec(QStringLiteral("create trigger vtest_gate after %1 on %2 for each row execute function vtest_gate()")
                         .arg(operation, table));
            db->exec("select pg_advisory_lock(4242)");
            return;
        }
        QFile gate(gateFile);
        QVERIFY(gate.open(QIODevice::WriteOnly));
        gate.close();
        db->exec(QStringLiteral("create trigger vtest_gate after %1 on %2 begin select vtest_gate('%3'); end")
                     .arg(operation, table, gateFile));
    }
    // Whether the first transaction is inside the trigger, waiting.
    bool held()
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 20000) {
            if (db->driver() == Driver::PostgreSql
                    ? db->scalar("select count(*) from pg_locks where locktype = 'advisory' and not granted").toInt() > 0
                    : QFile::exists(gateFile + QStringLiteral(".taken")))
                return true;
            QTest::qWait(20);
        }
        return false;
    }
    void openGate()
    {
        if (db->driver() == Driver::PostgreSql)
            db->exec("select pg_advisory_unlock(4242)");
        else
            QFile::remove(gateFile);
    }

    // A holds its transaction open in the trigger while B runs its command; then A goes on.
    // Returns both answers.
    QPair<QString, QString> meet(const QString &table, const QString &operation, const QString &a, const QString &b)
    {
        waitingTrigger(table, operation);
        Workstation first(*db, QStringLiteral(GATE_EXTENSION));
        Workstation second(*db, QStringLiteral(GATE_EXTENSION));
        if (!first.started() || !second.started()) {
            openGate();
            QTest::qFail("a workstation did not start", __FILE__, __LINE__);
            return {};
        }
        first.send(a);
        if (!held()) {
            openGate();
            QTest::qFail("the first workstation never reached the trigger", __FILE__, __LINE__);
            return {};
        }
        second.send(b);
        second.repliedWithin(500); // B waits for A's lock, or is refused at once
        openGate();
        return {first.reply(), second.reply()};
    }

    int count(const QString &sql) { return db->scalar(sql).toInt(); }
    int orphans() { return count("select count(*) from shelfspdz where ShelfCode not in (select ShelfCode from shelf)"); }

private slots:
    void cleanup()
    {
        db.reset();
    }

    // Goods added while another workstation deletes the shelf: the delete waits for the add
    // and removes what it added, or is refused; never goods without a shelf.
    void addWhileTheShelfIsDeleted_data() { addDriverRows(); }
    void addWhileTheShelfIsDeleted()
    {
        VORBEL_FETCH_DRIVER(driver);
        setUp(driver);
        const auto [add, del] = meet("shelfspdz", "insert", "add A01 G3,G4", "delete A01");
        QCOMPARE(add, QStringLiteral("ok 2 0 0"));
        // The delete waits for the add; through its ODBC driver the embedded database refuses a
        // second writer at once instead.
        if (driver == Driver::SqliteOdbc)
            QVERIFY2(del == QLatin1String("ok") || (del.startsWith(QLatin1String("fail ")) && toldInOwnWords(del)), qPrintable(del));
        else
            QCOMPARE(del, QStringLiteral("ok"));
        QCOMPARE(orphans(), 0);
        if (del == QLatin1String("ok"))
            QCOMPARE(count("select count(*) from shelfspdz where ShelfCode = 'A01'"), 0);
        else
            QCOMPARE(count("select count(*) from shelfspdz where ShelfCode = 'A01'"), 4);
    }

    // The shelf deleted while the add waits for it: the add finds it gone and says so.
    void deleteWhileGoodsAreAdded_data() { addDriverRows(); }
    void deleteWhileGoodsAreAdded()
    {
        VORBEL_FETCH_DRIVER(driver);
        setUp(driver);
        const auto [del, add] = meet("shelf", "delete", "delete A01", "add A01 G3,G4");
        QCOMPARE(del, QStringLiteral("ok"));
        QVERIFY2(add.startsWith(QLatin1String("fail ")) && toldInOwnWords(add), qPrintable(add));
        QCOMPARE(orphans(), 0);
        QCOMPARE(count("select count(*) from shelf where ShelfCode = 'A01'"), 0);
    }

    // Two adds of one goods to one shelf: the second skips it and adds the rest (or, where the
    // embedded database refuses a second writer through its driver, is refused whole).
    void sameGoodsAddedTwice_data() { addDriverRows(); }
    void sameGoodsAddedTwice()
    {
        VORBEL_FETCH_DRIVER(driver);
        setUp(driver);
        const auto [first, second] = meet("shelfspdz", "insert", "add A01 G3", "add A01 G3,G4");
        QCOMPARE(first, QStringLiteral("ok 1 0 0"));
        if (driver == Driver::SqliteOdbc)
            QVERIFY2(second == QLatin1String("ok 1 1 0") || (second.startsWith(QLatin1String("fail ")) && toldInOwnWords(second)),
                     qPrintable(second));
        else
            QCOMPARE(second, QStringLiteral("ok 1 1 0")); // waited for the first, then skipped its goods
        QCOMPARE(count("select count(*) from shelfspdz where ShelfCode = 'A01'"), second.startsWith("ok") ? 4 : 3);
        QCOMPARE(count("select count(*) from (select InCode from shelfspdz group by ShelfCode, InCode having count(*) > 1) d"), 0);
    }

    // A shelf held longer than the lock timeout: the add is refused in the window's words, the
    // server's text under them, and writes nothing; the holder's delete goes through.
    void shelfHeldTooLong_data() { addDriverRows(); }
    void shelfHeldTooLong()
    {
        VORBEL_FETCH_DRIVER(driver);
        setUp(driver);
        waitingTrigger("shelfspdz", "delete");
        Workstation holder(*db, QStringLiteral(GATE_EXTENSION));
        Workstation waiter(*db, QStringLiteral(GATE_EXTENSION), 1000);
        QVERIFY(holder.started() && waiter.started());
        holder.send("delete A01");
        if (!held()) {
            openGate();
            QFAIL("the delete never reached the trigger");
        }
        waiter.send("add A01 G3");
        const QString refused = waiter.reply(15000);
        openGate();
        QVERIFY2(refused.startsWith(QLatin1String("fail ") + ShelfRegister::kShelfBusyMessage + QLatin1Char('\n'))
                     && refused.section(QLatin1Char('\n'), 1).trimmed().size() > 0,
                 qPrintable(refused));
        QCOMPARE(holder.reply(), QStringLiteral("ok"));
        QCOMPARE(count("select count(*) from shelf where ShelfCode = 'A01'"), 0);
        QCOMPARE(orphans(), 0);
    }

    // Two new shelves of one code: the second save is told that the code was taken.
    void sameCodeCreatedTwice_data() { addDriverRows(); }
    void sameCodeCreatedTwice()
    {
        VORBEL_FETCH_DRIVER(driver);
        setUp(driver);
        const auto [first, second] = meet("shelf", "insert", "new C01 冷柜甲", "new C01 冷柜乙");
        QCOMPARE(first, QStringLiteral("ok"));
        QVERIFY2(second.startsWith(QLatin1String("fail ") + ShelfRegister::kCodeTakenMessage + QLatin1Char('\n')), qPrintable(second));
        QCOMPARE(db->scalar("select ShelfName from shelf where ShelfCode = 'C01'").toString(), QStringLiteral("冷柜甲"));
        QCOMPARE(count("select count(*) from shelf"), 3);
    }

    // A shelf listed here and deleted by another workstation: the add is told so, the lists
    // are read again, nothing is written.
    void shelfDeletedElsewhere_data() { addDriverRows(); }
    void shelfDeletedElsewhere()
    {
        VORBEL_FETCH_DRIVER(driver);
        setUp(driver);
        Workstation here(*db, QStringLiteral(GATE_EXTENSION));
        Workstation there(*db, QStringLiteral(GATE_EXTENSION));
        QVERIFY(here.started() && there.started());
        there.send("delete A02");
        QCOMPARE(there.reply(), QStringLiteral("ok"));
        here.send("add A02 G3");
        QCOMPARE(here.reply(), QLatin1String("fail ") + ShelfRegister::kShelfDeletedMessage);
        here.send("add Z99 G3");
        QCOMPARE(here.reply(), QStringLiteral("fail 请输入正确的货架编号！"));
        QCOMPARE(count("select count(*) from shelfspdz where ShelfCode in ('A02', 'Z99')"), 0);
        QCOMPARE(orphans(), 0);
    }

    // The server ends the transaction itself (a trigger's roll back; through psqlODBC every
    // error does): the user reads the server's reason alone, the session stays, and nothing
    // of the action is left.
    void transactionEndedByTheServer_data() { addDriverRows(); }
    void transactionEndedByTheServer()
    {
        VORBEL_FETCH_DRIVER(driver);
        setUp(driver);
        if (driver == Driver::PostgreSql) {
            db->exec("create function vtest_refuse() returns trigger language plpgsql as $$ begin "
                     "raise exception '货架盘点中'; end $$");
            db->exec("create trigger vtest_refuse before delete on shelf for each row execute function vtest_refuse()");
        } else {
            db->exec("create trigger vtest_refuse before delete on shelf begin select raise(rollback, '货架盘点中'); end");
        }
        Workstation here(*db, QStringLiteral(GATE_EXTENSION));
        QVERIFY(here.started());
        here.send("delete A01");
        const QString failure = here.reply();
        QVERIFY2(failure.startsWith(QLatin1String("fail ")) && failure.contains(QStringLiteral("货架盘点中")), qPrintable(failure));
        for (const char *noise : {"rollback", "Unable to", "QODBC", "no transaction"})
            QVERIFY2(!failure.contains(QLatin1String(noise), Qt::CaseInsensitive), qPrintable(failure));
        here.send("reconnects");
        QCOMPARE(here.reply(), QStringLiteral("ok 0"));
        QCOMPARE(count("select count(*) from shelfspdz where ShelfCode = 'A01'"), 2);
        here.send("add A01 G3");
        QCOMPARE(here.reply(), QStringLiteral("ok 1 0 0"));
        QCOMPARE(count("select count(*) from shelfspdz where ShelfCode = 'A01'"), 3);
    }
};

QTEST_GUILESS_MAIN(TestWorkstations)
#include "tst_workstations.moc"
