// The change log of the data lists: how changes are recorded (once per row, a delete in place of
// a modification, nothing for a row appended and deleted again), and, on every driver, how the
// three statements send them, in order, with new and OLD_ values bound by field name; a failure
// changes nothing of the log, so the whole batch can be sent again.

#include "platform/change_log.h"
#include "platform/database.h"
#include "platform/error.h"
#include "test_database.h"

#include <QTest>

using plat::ChangeLog;
using plat::ListRow;
using testing_support::Driver;
using testing_support::ConnectedDatabase;

namespace {

const char *const kAlias = "LOGDB";
using Kind = ChangeLog::Kind;

QVector<plat::FieldDef> fields()
{
    return {{QStringLiteral("code"), plat::FieldKind::Text, 13, false, false, QString()},
            {QStringLiteral("name"), plat::FieldKind::Text, 30, false, false, QString()},
            {QStringLiteral("price"), plat::FieldKind::Number, 0, false, false, QString()}};
}

// A row as read from the database.
ListRow readRow(const QString &code, const QString &name, double price)
{
    ListRow row;
    row.values = {code, name, price};
    row.original = row.values;
    row.fetched = true;
    return row;
}

// A row appended here and posted.
ListRow newRow(const QString &code, const QString &name)
{
    ListRow row;
    row.values = {code, name, QVariant()};
    row.inserted = true;
    return row;
}

QString kinds(const ChangeLog &log, const QVector<const ListRow *> &rows)
{
    QStringList out;
    for (const ChangeLog::Change &c : log.changes()) {
        const QString kind = c.kind == Kind::Insert ? QStringLiteral("insert") : c.kind == Kind::Modify ? QStringLiteral("modify") : QStringLiteral("delete");
        out << kind + QLatin1Char(' ') + QString::number(rows.indexOf(c.row));
    }
    return out.join(QStringLiteral(", "));
}

} // namespace

class ChangeLogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ConnectedDatabase> db;

    void connect(Driver driver)
    {
        db = std::make_unique<ConnectedDatabase>(
            driver,
            QStringList{QStringLiteral("create table logitem (code varchar(13) not null primary key, name varchar(30), price decimal(12,2))"),
                        QStringLiteral("insert into logitem values ('A1', 'apples', 1.5)"),
                        QStringLiteral("insert into logitem values ('A2', 'bread', 2)")},
            QLatin1String(kAlias));
    }

    static void setStatements(ChangeLog &log)
    {
        // Names in any case: they are matched to the fields blind to case.
        log.setStatement(Kind::Insert, QStringLiteral("insert into logitem (code, name, price) select :CODE, :Name, :price "
                                                      "where cast(:old_code as varchar(13)) is null"));
        log.setStatement(Kind::Modify, QStringLiteral("update logitem set code = :code, name = :name, price = :price where code = :OLD_CODE"));
        log.setStatement(Kind::Delete, QStringLiteral("delete from logitem where code = :Old_Code"));
    }

    QStringList stored() const
    {
        QStringList rows;
        plat::Query q;
        q.setDatabaseName(QLatin1String(kAlias));
        q.setSql(QStringLiteral("select code, name, price from logitem order by code"));
        q.open();
        for (q.first(); !q.eof(); q.next())
            rows << q.field(QStringLiteral("code")).asString() + QLatin1Char('|') + q.field(QStringLiteral("name")).asString()
                        + QLatin1Char('|') + (q.field(QStringLiteral("price")).isNull() ? QString() : QString::number(q.field(QStringLiteral("price")).asFloat()));
        return rows;
    }

private slots:
    void cleanup() { db.reset(); }

    // What the log holds after each kind of record, and whether it counts as not yet applied.
    void recording()
    {
        ListRow a = readRow(QStringLiteral("A1"), QStringLiteral("apples"), 1.5);
        ListRow b = readRow(QStringLiteral("A2"), QStringLiteral("bread"), 2);
        ListRow c = newRow(QStringLiteral("A3"), QStringLiteral("nuts"));
        ListRow d = readRow(QStringLiteral("A4"), QStringLiteral("pears"), 3);
        const QVector<const ListRow *> rows{&a, &b, &c, &d};
        ChangeLog log;
        QVERIFY(log.isEmpty() && !log.hasUnapplied());
        log.modifyRecorded(&a);
        log.insertRecorded(&c);
        log.modifyRecorded(&a); // changed again: still one change, where it first stood
        log.modifyRecorded(&b);
        QCOMPARE(kinds(log, rows), QStringLiteral("modify 0, insert 2, modify 1"));
        QVERIFY(log.hasUnapplied());
        log.deleteRecorded(&a); // a modified row deleted: its modification becomes the delete
        log.deleteRecorded(&d);
        log.deleteRecorded(&c); // appended here: nothing of it is sent
        QCOMPARE(kinds(log, rows), QStringLiteral("delete 0, modify 1, delete 3"));
        QVERIFY(log.contains(&a) && !log.contains(&c));
        log.forget(&b);
        QCOMPARE(kinds(log, rows), QStringLiteral("delete 0, delete 3"));
        log.clear();
        QVERIFY(log.isEmpty() && !log.hasUnapplied());
        // Deleting an appended row is a change too: a batch that held it was sent and must not
        // be committed as it was.
        log.deleteRecorded(&c);
        QVERIFY(log.isEmpty() && log.hasUnapplied());
    }

    // Delete A2, rename A1 to A2 (only possible once the delete went first), then insert a new
    // A1 (only possible once the rename went): one statement each, in the order made, the rename
    // found by its OLD_ key and the appended row's OLD_ values null.
    void applySendsEachChangeInOrder_data() { testing_support::addDriverRows(); }
    void applySendsEachChangeInOrder()
    {
        VORBEL_FETCH_DRIVER(driver);
        connect(driver);
        ListRow a = readRow(QStringLiteral("A1"), QStringLiteral("apples"), 1.5);
        ListRow b = readRow(QStringLiteral("A2"), QStringLiteral("bread"), 2);
        ListRow c = newRow(QStringLiteral("A1"), QStringLiteral("new"));
        ChangeLog log;
        setStatements(log);
        log.deleteRecorded(&b);
        a.values = {QStringLiteral("A2"), QStringLiteral("apples moved"), 1.75};
        log.modifyRecorded(&a);
        log.insertRecorded(&c);
        const quint64 before = db->connection.statementCount();
        log.apply(QLatin1String(kAlias), fields());
        QCOMPARE(db->connection.statementCount() - before, quint64(3));
        QVERIFY(!log.hasUnapplied());
        QVERIFY(!log.isEmpty()); // until the list commits
        QCOMPARE(stored(), (QStringList{"A1|new|", "A2|apples moved|1.75"}));
    }

    // A failing change raises and leaves the log as it was: every change stays, still not
    // applied, and the caller's roll back undoes what went before it.
    void failureKeepsTheBatch_data()
    {
        QTest::addColumn<Driver>("driver");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        for (Driver d : {Driver::Embedded, Driver::SqliteOdbc, Driver::PostgreSql}) {
            const QString n = testing_support::driverName(d);
            QTest::newRow(qPrintable(n + ", row changed by another user")) << d << "gone" << plat::recordChangedMessage();
            QTest::newRow(qPrintable(n + ", no delete statement")) << d << "no statement"
                                                                  << QStringLiteral("The list has no delete statement");
            QTest::newRow(qPrintable(n + ", a parameter naming no field"))
                << d << "unknown parameter"
                << QStringLiteral("Parameter 'OLD_shelf' of the delete statement names no field of the list");
        }
    }
    void failureKeepsTheBatch()
    {
        VORBEL_FETCH_DRIVER(driver);
        QFETCH(QString, fault);
        QFETCH(QString, message);
        connect(driver);
        ListRow a = readRow(QStringLiteral("A1"), QStringLiteral("apples"), 1.5);
        ListRow b = readRow(QStringLiteral("A2"), QStringLiteral("bread"), 2);
        ChangeLog log;
        setStatements(log);
        a.values[1] = QStringLiteral("changed");
        log.modifyRecorded(&a);
        log.deleteRecorded(&b);
        if (fault == QLatin1String("gone"))
            db->db.exec(QStringLiteral("delete from logitem where code = 'A2'")); // another workstation
        else if (fault == QLatin1String("no statement"))
            log.setStatement(Kind::Delete, QStringLiteral("  "));
        else
            log.setStatement(Kind::Delete, QStringLiteral("delete from logitem where code = :OLD_shelf"));
        db->connection.beginTransaction();
        try {
            log.apply(QLatin1String(kAlias), fields());
            QFAIL("the apply succeeded");
        } catch (const plat::Error &e) {
            QCOMPARE(e.message(), message);
        }
        db->connection.rollbackTransaction();
        QVERIFY(log.hasUnapplied());
        QCOMPARE(kinds(log, {&a, &b}), QStringLiteral("modify 0, delete 1"));
        QCOMPARE(stored().value(0), QStringLiteral("A1|apples|1.5"));

        // Mended, the whole batch goes again from its first change.
        setStatements(log);
        if (fault == QLatin1String("gone"))
            log.forget(&b);
        log.apply(QLatin1String(kAlias), fields());
        QCOMPARE(stored().value(0), QStringLiteral("A1|changed|1.5"));
        QCOMPARE(stored().size(), 1);
    }
};

QTEST_GUILESS_MAIN(ChangeLogTest)
#include "test_change_log.moc"
