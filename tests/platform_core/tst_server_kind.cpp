// What each server gets said differently: the locking select, the insert that leaves out rows
// held already (and the one that also tells what it wrote), the begin, and which refusals count
// as conflicts between workstations. The SQL Server rows are checked as text here (no SQL
// Server is reachable from the tests); the other servers run the same statements in the
// driver-row tests.

#include "platform/server_kind.h"

#include <QTest>

using plat::ServerError;
using plat::ServerKind;

// Checks what serverTraits() gives for each server kind: texts built from table, column and
// condition, two flags, and the reading of error codes. Nothing is connected; a data function
// lists kind and expected text, and the test of the same name asks the traits and compares. The
// kinds travel through the tables as int and are cast back, while Conflict is declared here so
// that it can be a column itself. An empty text is an answer too: the server has no such
// statement, or needs none.
Q_DECLARE_METATYPE(ServerError::Conflict)

class TestServerKind : public QObject {
    Q_OBJECT
private slots:
    // The rows share one column, table and condition, so the differences between the expected
    // texts come from the server and the lock mode.
    void lockingSelect_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("update");
        QTest::addColumn<QString>("expected");
        // "for key share" holds off a delete or a change of the key, but lets other workstations
        // share the row and change its other columns.
        QTest::newRow("PostgreSQL, share") << int(ServerKind::PostgreSql) << false
                                           << "select ShelfCode from shelf where ShelfCode = :c for key share";
        // "for update" conflicts with the key share lock, so whoever means to delete the row waits
        // for those who still refer to it.
        QTest::newRow("PostgreSQL, update") << int(ServerKind::PostgreSql) << true
                                            << "select ShelfCode from shelf where ShelfCode = :c for update";
        // An update lock in both modes: a shared one would let a delete's update lock through.
        QTest::newRow("SQL Server, share") << int(ServerKind::SqlServer) << false
                                           << "select ShelfCode from shelf with (updlock, holdlock, rowlock) where ShelfCode = :c";
        // The hints stand after the table name and before the condition. holdlock keeps the lock
        // to the end of the transaction, and covers the place of a key that is not there.
        QTest::newRow("SQL Server, update") << int(ServerKind::SqlServer) << true
                                            << "select ShelfCode from shelf with (updlock, holdlock, rowlock) where ShelfCode = :c";
        // No clause is added here, since the transaction already holds the write lock, as begin()
        // below checks.
        QTest::newRow("embedded: its write lock is taken at the begin")
            << int(ServerKind::Embedded) << true << "select ShelfCode from shelf where ShelfCode = :c";
    }
    void lockingSelect()
    {
        QFETCH(int, kind);
        QFETCH(bool, update);
        QFETCH(QString, expected);
        QCOMPARE(plat::serverTraits(ServerKind(kind))
                     .lockingSelect(QStringLiteral("ShelfCode"), QStringLiteral("shelf"), QStringLiteral("ShelfCode = :c"),
                                    update ? plat::RowLock::Update : plat::RowLock::Share),
                 expected);
    }

    void insertNew_data()
    {
        // Just the tail differs between the servers. Two of the tails begin with "and", so the
        // select handed in must already end in a where condition.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("tail");
        // The condition on vheld is not used here: the table's own unique keys decide what is left
        // out.
        QTest::newRow("PostgreSQL") << int(ServerKind::PostgreSql) << " on conflict do nothing";
        // vheld is the name the text gives to the target table, and the caller's condition must
        // use it. The hints keep the looked-up key locked, so that another workstation cannot
        // insert it between the check and the insert.
        QTest::newRow("SQL Server") << int(ServerKind::SqlServer)
                                    << " and not exists (select 1 from t vheld with (updlock, holdlock) where vheld.k = g.k)";
        // The same check without hints, as SQLite lets one writer in at a time.
        QTest::newRow("embedded") << int(ServerKind::Embedded) << " and not exists (select 1 from t vheld where vheld.k = g.k)";
    }
    void insertNew()
    {
        QFETCH(int, kind);
        QFETCH(QString, tail);
        QCOMPARE(plat::serverTraits(ServerKind(kind))
                     .insertNew(QStringLiteral("t"), QStringLiteral("k"), QStringLiteral("select g.k from g where g.k > 0"),
                                QStringLiteral("vheld.k = g.k")),
                 QStringLiteral("insert into t (k) select g.k from g where g.k > 0") + tail);
    }

    // The same insert telling which rows it wrote: the column named, one row each. The
    // embedded form leads with WITH: its ODBC driver reads rows only of a statement that begins
    // with SELECT or WITH.
    void insertNewReturning_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("PostgreSQL") << int(ServerKind::PostgreSql)
                                    << "insert into t (k) select g.k from g where g.k > 0 on conflict do nothing returning k";
        // OUTPUT stands between the column list and the select, and "inserted" names the rows as
        // written. The check for held rows stays at the end.
        QTest::newRow("SQL Server: OUTPUT before the select")
            << int(ServerKind::SqlServer)
            << "insert into t (k) output inserted.k select g.k from g where g.k > 0 and not exists "
               "(select 1 from t vheld with (updlock, holdlock) where vheld.k = g.k)";
        // The select moves into vnew so that the statement can begin with WITH. "where true" is
        // needed by SQLite's parser, which would otherwise take the "on" of "on conflict" for a
        // join condition. Held rows are left out by the conflict clause, not by the condition on
        // vheld.
        QTest::newRow("embedded") << int(ServerKind::Embedded)
                                  << "with vnew (k) as (select g.k from g where g.k > 0) insert into t (k) select * from vnew "
                                     "where true on conflict do nothing returning k";
        // An empty text says that the server cannot do it.
        QTest::newRow("another server: none") << int(ServerKind::Other) << QString();
    }
    void insertNewReturning()
    {
        QFETCH(int, kind);
        QFETCH(QString, expected);
        const plat::ServerTraits &server = plat::serverTraits(ServerKind(kind));
        QCOMPARE(server.insertNewReturning(QStringLiteral("t"), QStringLiteral("k"), QStringLiteral("select g.k from g where g.k > 0"),
                                           QStringLiteral("vheld.k = g.k"), QStringLiteral("k")),
                 expected);
        // The flag has to agree with the text, so that a caller may ask the flag before it builds
        // a statement.
        QCOMPARE(server.writeReturns, !expected.isEmpty());
    }

    // A delete that tells the rows it removed, every column, where the server can.
    void deleteReturning_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        // "returning *" gives the removed rows with their columns as they were before the delete.
        QTest::newRow("PostgreSQL") << int(ServerKind::PostgreSql) << "delete from t where k = :k returning *";
        QTest::newRow("SQL Server: OUTPUT before the condition")
            << int(ServerKind::SqlServer) << "delete from t output deleted.* where k = :k";
        // vnone is not used by the delete. It is there so that the text begins with WITH, without
        // which the ODBC driver would read no rows.
        QTest::newRow("embedded: led by WITH")
            << int(ServerKind::Embedded) << "with vnone (vnone) as (select 1) delete from t where k = :k returning *";
        QTest::newRow("another server: none") << int(ServerKind::Other) << QString();
    }
    void deleteReturning()
    {
        QFETCH(int, kind);
        QFETCH(QString, expected);
        const plat::ServerTraits &server = plat::serverTraits(ServerKind(kind));
        QCOMPARE(server.deleteReturning(QStringLiteral("t"), QStringLiteral("k = :k")), expected);
    }

    // Texts the same character for character, whatever the server's own comparison; and which
    // server keeps what a transaction read until it ends (one writer at a time).
    void spellingAndReads_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("same");
        QTest::addColumn<bool>("readsHold");
        // "collate binary" overrides the column's own collation, so 'a1' and 'A1' count as
        // different.
        QTest::newRow("embedded") << int(ServerKind::Embedded) << "a.c = b.c collate binary" << true;
        QTest::newRow("SQL Server") << int(ServerKind::SqlServer) << "a.c = b.c collate Latin1_General_BIN2" << false;
        // citext compares without regard to case, so both sides are cast; with one side left as
        // citext the meaning would depend on how the server resolves the mixed types.
        QTest::newRow("PostgreSQL: citext as text") << int(ServerKind::PostgreSql) << "cast(a.c as text) = cast(b.c as text)"
                                                    << false;
        // An unknown server gets the plain comparison and no promise about its reads.
        QTest::newRow("another server") << int(ServerKind::Other) << "a.c = b.c" << false;
    }
    void spellingAndReads()
    {
        QFETCH(int, kind);
        const plat::ServerTraits &server = plat::serverTraits(ServerKind(kind));
        QTEST(server.sameSpelling(QStringLiteral("a.c"), QStringLiteral("b.c")), "same");
        QTEST(server.readsHold, "readsHold");
    }

    void conflicts_data()
    {
        // The lists hold the SQLSTATEs and the driver's own codes of one error, which may carry
        // several records; text is the message.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("states");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<ServerError::Conflict>("conflict");
        using C = ServerError::Conflict;
        const int pg = int(ServerKind::PostgreSql), ms = int(ServerKind::SqlServer), lite = int(ServerKind::Embedded);
        // For PostgreSQL the SQLSTATE decides: this row and the next have the same code 7 and
        // different results.
        QTest::newRow("PostgreSQL key") << pg << QStringList{"23505"} << QStringList{"7"} << "" << C::KeyTaken;
        QTest::newRow("PostgreSQL lock timeout") << pg << QStringList{"55P03"} << QStringList{"7"} << "" << C::LockTimeout;
        QTest::newRow("PostgreSQL deadlock") << pg << QStringList{"40P01"} << QStringList{} << "" << C::Deadlock;
        QTest::newRow("PostgreSQL check") << pg << QStringList{"23514"} << QStringList{} << "" << C::None;
        // Two records for one failure: the 2627 must be found although another code comes with it.
        QTest::newRow("SQL Server primary key") << ms << QStringList{"23000", "01000"} << QStringList{"2627", "3621"} << "" << C::KeyTaken;
        QTest::newRow("SQL Server unique index") << ms << QStringList{"23000"} << QStringList{"2601"} << "" << C::KeyTaken;
        QTest::newRow("SQL Server lock timeout") << ms << QStringList{"HY000"} << QStringList{"1222"} << "" << C::LockTimeout;
        QTest::newRow("SQL Server deadlock") << ms << QStringList{"40001"} << QStringList{"1205"} << "" << C::Deadlock;
        // The state 23000 is the same as for a taken key, so on SQL Server the code has to decide:
        // 547 is no conflict, 2627 and 2601 are.
        QTest::newRow("SQL Server foreign key") << ms << QStringList{"23000"} << QStringList{"547"} << "" << C::None;
        // The embedded database gives no SQLSTATE, so its result code has to be enough.
        QTest::newRow("embedded key") << lite << QStringList{} << QStringList{"1555"} << "" << C::KeyTaken;
        QTest::newRow("embedded busy") << lite << QStringList{} << QStringList{"5"} << "" << C::LockTimeout;
        QTest::newRow("embedded check") << lite << QStringList{} << QStringList{"275"} << "CHECK constraint failed" << C::None;
        // 19 is SQLite's general code for a failed constraint, a check as well as a key. The words
        // of the message tell which one it was.
        QTest::newRow("SQLite driver's words")
            << lite << QStringList{"HY000"} << QStringList{"19"} << "UNIQUE constraint failed: shelf.ShelfCode" << C::KeyTaken;
        QTest::newRow("SQLite driver, locked") << lite << QStringList{"HY000"} << QStringList{"5"} << "database is locked" << C::LockTimeout;
        // The codes of two known servers together still mean nothing from an unknown one.
        QTest::newRow("another server") << int(ServerKind::Other) << QStringList{"23505"} << QStringList{"2627"} << "" << C::None;
    }
    void conflicts()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, states);
        QFETCH(QStringList, codes);
        QFETCH(QString, text);
        QFETCH(ServerError::Conflict, conflict);
        QCOMPARE(plat::serverTraits(ServerKind(kind)).conflictOf(states, codes, text), conflict);
    }

    void begin()
    {
        // IMMEDIATE takes the write lock at once. A plain BEGIN would take it at the first write,
        // where a transaction that has already read can be refused as busy.
        QCOMPARE(plat::serverTraits(ServerKind::Embedded).beginStatement(), QStringLiteral("BEGIN IMMEDIATE"));
        for (ServerKind kind : {ServerKind::PostgreSql, ServerKind::SqlServer, ServerKind::Other})
            QCOMPARE(plat::serverTraits(kind).beginStatement(), QString()); // the driver's own call
    }
};

// Texts and values alone are compared, so no window system is needed.
QTEST_GUILESS_MAIN(TestServerKind)
#include "tst_server_kind.moc"
