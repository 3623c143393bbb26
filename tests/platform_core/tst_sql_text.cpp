// Statement texts as the server receives them, and query objects on every driver: the
// embedded SQLite, SQLite through a real ODBC driver and PostgreSQL through psqlODBC.

#include "platform/database.h"
#include "platform/error.h"
#include "platform/sql_text.h"
#include "test_database.h"

#include <QFile>
#include <algorithm>
#include <QTemporaryDir>
#include <QDir>
#include <QTest>

using namespace testing_support;

// Follows a statement from its text to the rows it gives. The first tests compare what
// plat::sql::prepare and the server traits make of a text; the next run statements on each driver,
// and the last ones check how an alias leads to a connection or is refused. The path is the same
// throughout: an alias is defined, a Connection is opened on it under a database name, and a Query
// reaches that connection by the same name. Aliases and the environment variable for their file
// belong to the process, so tests that set the variable unset it again, and the shared name
// CUTODBC is undefined after use.
class TestSqlText : public QObject {
    Q_OBJECT
private slots:
    // "sent" is the text for the driver, with "?" for parameters; "params" holds their names in
    // the order of the marks.
    void translation_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QStringList>("params");
        QTest::newRow("value") << "select * from querycs where Item=\"goods\" order by ItemIndex "
                               << "select * from querycs where Item='goods' order by ItemIndex " << QStringList();
        // A doubled double quote inside a value stands for one, and needs no doubling between
        // single quotes.
        QTest::newRow("doubled quote in value") << "x = \"a\"\"b\"" << "x = 'a\"b'" << QStringList();
        // The single quote has to be doubled, since the value now stands between single quotes.
        QTest::newRow("single quote in value") << "x = \"O'Neil\"" << "x = 'O''Neil'" << QStringList();
        QTest::newRow("single-quoted text stays") << "x = 'say \"hi\"' and y = \"z\"" << "x = 'say \"hi\"' and y = 'z'" << QStringList();
        // Comments are copied as they are: :p and :q in them are no parameters, so the list stays
        // empty, and the value after them is still translated.
        QTest::newRow("comments stay") << "select 1 -- \"note\" :p\n/* \"c\" :q */ , \"v\"" << "select 1 -- \"note\" :p\n/* \"c\" :q */ , 'v'" << QStringList();
        // The double quote inside the brackets is part of a name and opens no value; otherwise the
        // rest of the text, with its :C, would be taken for a value.
        QTest::newRow("bracketed name stays") << "select [a\"b] from t where c=:C" << "select [a\"b] from t where c=?" << QStringList{"C"};
        QTest::newRow("pattern") << "RptName like \"货架商品对照__\" order by RptName " << "RptName like '货架商品对照__' order by RptName " << QStringList();
        // Each mark gets an entry of its own, even where the names differ just in case, because
        // the driver binds by position: three marks, three names.
        QTest::newRow("parameters") << "update shelf set ShelfName = :ShelfName where ShelfCode = :OLD_ShelfCode and x=:shelfname"
                                    << "update shelf set ShelfName = ? where ShelfCode = ? and x=?" << QStringList{"ShelfName", "OLD_ShelfCode", "shelfname"};
        // The colon in 12:30 lies within a value. Taken as a parameter named 30 it would spoil the
        // value and shift the binding of y.
        QTest::newRow("colon inside a value") << "x = \"12:30\" and y=:y" << "x = '12:30' and y=?" << QStringList{"y"};
    }
    void translation()
    {
        QFETCH(QString, statement);
        const plat::sql::PreparedText p = plat::sql::prepare(statement);
        QTEST(p.text, "sent");
        QTEST(p.parameters, "params");
    }

    // What the server-kind seam changes in a value, per server.
    void dialects_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("sent");
        const int embedded = int(plat::ServerKind::Embedded), mssql = int(plat::ServerKind::SqlServer),
                  pg = int(plat::ServerKind::PostgreSql);
        // Without the C++ escapes the text is fname like "%a[1]\b%" and x = "[1]\". The same
        // characters stand once in a pattern and once in a plain comparison, which must stay as it
        // is. The backslash before the last quote does not escape it.
        const QString like = QStringLiteral("fname like \"%a[1]\\b%\" and x = \"[1]\\\"");
        // SQLite's like has no bracket sets and no escape character unless one is named, so
        // nothing changes.
        QTest::newRow("embedded: like as typed") << embedded << like << "fname like '%a[1]\\b%' and x = '[1]\\'";
        // "[" opens a set of characters in a SQL Server pattern. "[[]" is a set holding just the
        // bracket, so "[1]" becomes "[[]1]"; the closing bracket needs nothing.
        QTest::newRow("SQL Server: [ in a like value") << mssql << like << "fname like '%a[[]1]\\b%' and x = '[1]\\'";
        // The backslash is the default escape character of a PostgreSQL pattern, so it is doubled
        // to stand for itself.
        QTest::newRow("PostgreSQL: \\ in a like value") << pg << like << "fname like '%a[1]\\\\b%' and x = '[1]\\'";
        QTest::newRow("SQL Server: not like, any case") << mssql << "a NOT LIKE  \"[x\"" << "a NOT LIKE  '[[]x'";
        // "like" must be a whole word: unlike is a column name here, and its value is no pattern.
        QTest::newRow("SQL Server: a name ending in like") << mssql << "unlike = \"[x\"" << "unlike = '[x'";
        // Without the N SQL Server reads the literal in the database's code page, which may not
        // have these characters. A value of plain letters gets no N.
        QTest::newRow("SQL Server: Chinese value") << mssql << "fname = \"牛奶\" or b = \"ab\"" << "fname = N'牛奶' or b = 'ab'";
        QTest::newRow("PostgreSQL: Chinese value") << pg << "fname = \"牛奶\"" << "fname = '牛奶'";
    }
    void dialects()
    {
        QFETCH(int, kind);
        QFETCH(QString, statement);
        QTEST(plat::sql::prepare(statement, plat::serverTraits(plat::ServerKind(kind)).dialect).text, "sent");
    }

    // A list of texts bound as one parameter, as each server splits it.
    void listSelectTexts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("select");
        // json_each gives one row per element, with the element in its column "value".
        QTest::newRow("embedded") << int(plat::ServerKind::Embedded) << "select value as c from json_each(:p)";
        QTest::newRow("SQL Server: none, any version takes chunks") << int(plat::ServerKind::SqlServer) << QString();
        // The parameter arrives as text and is cast to json. The elements are cast to citext so
        // that they compare with codes without regard to case.
        QTest::newRow("PostgreSQL") << int(plat::ServerKind::PostgreSql)
                                    << "select cast(c as citext) as c from json_array_elements_text(cast(:p as json)) as vlist(c)";
        QTest::newRow("another server: none") << int(plat::ServerKind::Other) << QString();
    }
    void listSelectTexts()
    {
        QFETCH(int, kind);
        // An empty text tells the caller to do without a list parameter.
        QTEST(plat::serverTraits(plat::ServerKind(kind)).listSelect(QStringLiteral("p"), QStringLiteral("c")), "select");
    }

    // The list comes back element by element, whatever characters the texts hold.
    void listSelectOnEachDriver_data() { addDriverRows(); }
    void listSelectOnEachDriver()
    {
        VORBEL_FETCH_DRIVER(driver);
        TestDatabase db(driver, {"create table goods (incode char(13) primary key)",
                                 "insert into goods values ('A1'), ('A2'), ('A3')"});
        const QString alias = QStringLiteral("DRIVERL");
        db.defineAlias(alias);
        plat::Connection c;
        c.setAliasName(alias);
        c.setDatabaseName(alias);
        c.open();
        const QString list = c.server().listSelect(QStringLiteral("vals"), QStringLiteral("v"));
        // With no list text the statement below would read from an empty pair of parentheses.
        QVERIFY(!list.isEmpty());
        plat::Query q;
        q.setDatabaseName(alias);
        q.setSql(QStringLiteral("select v from (%1) vl").arg(list));
        // Chosen to break a list that is joined or quoted carelessly: a comma, both quotes, a
        // backslash, brackets, outer blanks, control characters and characters beyond ASCII. The
        // last one is a null string, which equals an empty one in the comparison.
        const QStringList texts{QStringLiteral("a,b"), QStringLiteral("O'Neil"), QStringLiteral("say \"hi\""),
                                QStringLiteral("back\\slash"), QStringLiteral("牛奶"), QStringLiteral("[x]"),
                                QStringLiteral(" blank "), QStringLiteral("tab\there\nand line"), QString()};
        q.setParam(QStringLiteral("vals"), plat::listParameter(texts));
        q.open();
        QStringList back;
        const int v = q.fieldIndex(QStringLiteral("v"));
        for (const auto &row : q.rows())
            back << row.at(v).toString();
        // The select has no order, so both lists are sorted before they are compared.
        std::sort(back.begin(), back.end());
        QStringList expected = texts;
        std::sort(expected.begin(), expected.end());
        QCOMPARE(back, expected);
        // No elements: no rows. As a filter, one statement for any number of codes.
        q.setParam(QStringLiteral("vals"), plat::listParameter({}));
        q.open();
        // The query is opened again with a new value for the same text; an empty list must give no
        // rows rather than one empty element.
        QCOMPARE(q.recordCount(), 0);
        q.setSql(QStringLiteral("select incode from goods where incode in (%1) order by incode").arg(list));
        q.setParam(QStringLiteral("vals"), plat::listParameter({QStringLiteral("A3"), QStringLiteral("A1"), QStringLiteral("Z9")}));
        q.open();
        // Three codes are asked for and two found, as Z9 is not in goods.
        QCOMPARE(q.recordCount(), 2);
        // char(13) comes back padded with blanks on PostgreSQL, hence the trimming.
        QCOMPARE(q.rows().at(0).at(0).toString().trimmed(), QStringLiteral("A1"));
        QCOMPARE(q.rows().at(1).at(0).toString().trimmed(), QStringLiteral("A3"));
    }

    // An insert that leaves out rows held already tells which rows it wrote, in one statement,
    // on every driver (the embedded database through its ODBC driver too); again, it writes and
    // tells none.
    void insertTellsWhatItWroteOnEachDriver_data() { addDriverRows(); }
    void insertTellsWhatItWroteOnEachDriver()
    {
        VORBEL_FETCH_DRIVER(driver);
        // g is the source with A1 to A4; t already holds A2, the row to be left out.
        TestDatabase db(driver, {"create table g (k char(13) primary key)", "create table t (k char(13) primary key)",
                                 "insert into g values ('A1'), ('A2'), ('A3'), ('A4')", "insert into t values ('A2')"});
        const QString alias = QStringLiteral("DRIVERR");
        db.defineAlias(alias);
        plat::Connection c;
        c.setAliasName(alias);
        c.setDatabaseName(alias);
        c.open();
        QVERIFY(c.server().writeReturns);
        plat::Query q;
        q.setDatabaseName(alias);
        // The list is nested in the select, so the whole insert has one parameter, :vals, however
        // many codes it holds.
        q.setSql(c.server().insertNewReturning(
            QStringLiteral("t"), QStringLiteral("k"),
            QStringLiteral("select g.k from g where g.k in (%1)").arg(c.server().listSelect(QStringLiteral("vals"), QStringLiteral("v"))),
            QStringLiteral("vheld.k = g.k"), QStringLiteral("k")));
        // Runs the insert once and gives the codes it told, sorted because the server promises no
        // order.
        const auto wrote = [&] {
            q.setParam(QStringLiteral("vals"), plat::listParameter({QStringLiteral("A3"), QStringLiteral("A2"), QStringLiteral("Z9"),
                                                                    QStringLiteral("A1")}));
            const quint64 before = c.statementCount();
            q.execSqlReturning();
            // QCOMPARE leaves its function with a bare return, which does not fit a lambda that
            // returns a list, so it stands in a small lambda of its own. A failure there is
            // recorded, but the code after it still runs.
            [&] { QCOMPARE(c.statementCount(), before + 1); }();
            QStringList codes;
            for (const auto &row : q.rows())
                codes << row.at(q.fieldIndex(QStringLiteral("k"))).toString().trimmed();
            codes.sort();
            return codes;
        };
        // Of A3, A2, Z9 and A1, Z9 is not in g and A2 is held in t already, which leaves A1 and
        // A3. The parentheses keep the commas from splitting the macro's arguments.
        QCOMPARE(wrote(), (QStringList{"A1", "A3"}));
        // A2 from the start and the two just written.
        QCOMPARE(db.scalar("select count(*) from t").toInt(), 3);
        // The same codes again: they are all held now or unknown to g.
        QCOMPARE(wrote(), QStringList());
        QCOMPARE(db.scalar("select count(*) from t").toInt(), 3);

        // A delete tells the rows it removed, every column as stored, in the same statement;
        // again, it removes and tells none.
        q.setSql(c.server().deleteReturning(
            QStringLiteral("t"), QStringLiteral("k in (%1)").arg(c.server().listSelect(QStringLiteral("vals"), QStringLiteral("v")))));
        // t holds A1, A2 and A3 at this point, so A2 and A3 go and Z9 matches nothing.
        const auto removed = [&] {
            q.setParam(QStringLiteral("vals"), plat::listParameter({QStringLiteral("A2"), QStringLiteral("Z9"), QStringLiteral("A3")}));
            const quint64 before = c.statementCount();
            q.execSqlReturning();
            [&] { QCOMPARE(c.statementCount(), before + 1); }();
            // The result has the table's one column and nothing from the helper table in the
            // embedded form's WITH.
            [&] { QCOMPARE(q.fieldNames().join(QLatin1Char(',')).toLower(), QStringLiteral("k")); }();
            QStringList codes;
            for (const auto &row : q.rows())
                codes << row.at(0).toString().trimmed();
            codes.sort();
            return codes;
        };
        QCOMPARE(removed(), (QStringList{"A2", "A3"}));
        // A1 was not in the list and stays.
        QCOMPARE(db.scalar("select count(*) from t").toInt(), 1);
        QCOMPARE(removed(), QStringList());
        QCOMPARE(db.scalar("select count(*) from t").toInt(), 1);
    }

    void onEachDriver_data() { addDriverRows(); }
    void onEachDriver()
    {
        VORBEL_FETCH_DRIVER(driver);
        // The first row's fname is the word fname itself, and the second holds both kinds of
        // quote, to check the quoting against real servers.
        TestDatabase db(driver, {"create table goods (incode char(13) primary key, fname char(30), specs char(12), snprc decimal(12,2))",
                                 "insert into goods values ('1', 'fname', '500g', 3.5), ('2', 'a\"b', 'O''Neil', 12)"});
        const QString alias = QStringLiteral("DRIVERT");
        db.defineAlias(alias);
        plat::Connection c;
        c.setAliasName(alias);
        c.setDatabaseName(alias);
        c.open();
        QVERIFY(c.isOpen());
        QCOMPARE(c.isOdbc(), driver != Driver::Embedded);
        // The kind follows the server and not the way to it: SQLite through ODBC is still
        // Embedded.
        QCOMPARE(c.server().kind, driver == Driver::PostgreSql ? plat::ServerKind::PostgreSql : plat::ServerKind::Embedded);

        plat::Query q;
        q.setDatabaseName(alias);
        // A value that names a column is still a value.
        q.setSql("select incode from goods where fname = \"fname\"");
        q.open();
        // Sent with double quotes, "fname" would be read as the column, compared with itself, and
        // both rows would come back.
        QCOMPARE(q.recordCount(), 1);
        QCOMPARE(q.field(QStringLiteral("INCODE")).asString(), QStringLiteral("1"));
        q.setSql("select incode from goods where fname = \"a\"\"b\" or specs = \"O'Neil\"");
        q.open();
        // Both conditions match the second row, so one record shows little of which one worked;
        // the texts in translation_data() cover each by itself.
        QCOMPARE(q.recordCount(), 1);
        QCOMPARE(q.field(QStringLiteral("incode")).asString(), QStringLiteral("2"));

        // Parameter names match without regard to case; an unknown one is an error.
        q.setSql(QStringLiteral("select fname, snprc from goods where incode=:incode "));
        q.setParam(QStringLiteral("InCode"), QStringLiteral("2"));
        q.open();
        QCOMPARE(q.field(QStringLiteral("FNAME")).asString(), QStringLiteral("a\"b"));
        QCOMPARE(q.field(QStringLiteral("snprc")).asFloat(), 12.0);
        // The statement has :incode alone. The mistake is told when the value is set, not when the
        // statement runs.
        QVERIFY_THROWS_EXCEPTION(plat::Error, q.setParam(QStringLiteral("ShelfCode"), 1));
        QVERIFY_THROWS_EXCEPTION(plat::Error, q.field(QStringLiteral("barcode")));

        // A parameter never set is refused, not sent as null.
        q.setSql(QStringLiteral("delete from goods where incode=:incode "));
        // Were null sent instead, the delete would match no row and seem to have worked.
        QVERIFY_THROWS_EXCEPTION(plat::Error, q.execSql());
        q.setParam(QStringLiteral("incode"), QStringLiteral("1"));
        const quint64 before = c.statementCount();
        // execSql() gives the number of rows touched: the one with incode 1.
        QCOMPARE(q.execSql(), 1);
        // The count is taken after the refused attempt, so it shows that one execution sends one
        // statement.
        QCOMPARE(c.statementCount(), before + 1);

        // A statement the server rejects carries the server's message.
        q.setSql(QStringLiteral("select nosuchcolumn from goods"));
        // Written out instead of using the macro, because the message is checked as well as the
        // type.
        try {
            q.open();
            QFAIL("no error");
        } catch (const plat::Error &e) {
            QVERIFY2(e.message().contains(QStringLiteral("nosuchcolumn")), qPrintable(e.message()));
        }
    }

    // The alias file beside the host, or the one VPLATFORM_ALIASES names.
    void aliasFile()
    {
        TempSqlite db({"create table t (a char(5))", "insert into t values ('x')"});
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("db-aliases.ini"));
        QFile ini(file);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // Two aliases lead to one file, one directly and one through ODBC. The ODBC string is in
        // quotes because of its semicolon; unquoted it would end there.
        ini.write(QStringLiteral("[FileLite]\nDriver=SQLite\nDatabase=%1\n\n"
                                 "[FileOdbc]\nDriver=ODBC\nDataSource=\"DRIVER={SQLite3};Database=%1\"\nWritesReturn = false\n")
                      .arg(db.path()).toUtf8());
        // Closing writes out what is buffered, so the file is complete before an alias is looked
        // up in it.
        ini.close();
        qputenv("VPLATFORM_ALIASES", file.toUtf8());
        // The names are spelled in another case than in the file, and are still found.
        for (const QString &alias : {QStringLiteral("filelite"), QStringLiteral("FILEODBC")}) {
            plat::Connection c;
            c.setAliasName(alias);
            c.setDatabaseName(alias);
            c.open();
            plat::Query q;
            q.setDatabaseName(alias);
            q.setSql(QStringLiteral("select a from t"));
            q.open();
            QCOMPARE(q.field(QStringLiteral("a")).asString(), QStringLiteral("x"));
            // The server is SQLite both times; WritesReturn = false in the file turns the flag off
            // for the second alias.
            QCOMPARE(c.server().writeReturns, alias == QLatin1String("filelite")); // as the file says
        }
        // The variable belongs to the process and would otherwise send later tests to a file that
        // is deleted with its directory.
        qunsetenv("VPLATFORM_ALIASES");
    }

    // An ODBC connection string that names neither a data source nor a database is refused at
    // connect, before the driver sees it: the SQLite driver would otherwise make an empty file
    // named after the text in the current directory. An INI value left unquoted is cut at ";".
    void odbcStringWithoutDatabaseIsRefused_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("refused");
        QTest::newRow("driver only") << "DRIVER={SQLite3}" << true;
        // The key is there but has no value, which counts as no database.
        QTest::newRow("empty Database") << "DRIVER={SQLite3};Database=" << true;
        // The semicolon inside the braces belongs to the driver's name and must not end the entry.
        QTest::newRow("semicolon inside braces") << "DRIVER={SQLite3;x};UID=shop" << true;
        QTest::newRow("PostgreSQL without Database") << "DRIVER={PostgreSQL Unicode};Server=127.0.0.1;Port=1;Uid=vorbel" << true;
        QTest::newRow("SQL Server cut at the first semicolon") << "DRIVER={FreeTDS}" << true;
        // The key is found in small letters too; %1 is replaced by the path of a real file.
        QTest::newRow("Database named") << "DRIVER={SQLite3};database=%1" << false;
        // A data source name is enough to pass this check. Whether the source exists is for the
        // driver to say, so the connect may still fail with another message.
        QTest::newRow("data source named") << "dsn=NoSuchSource;UID=shop" << false;
    }
    void odbcStringWithoutDatabaseIsRefused()
    {
        QFETCH(QString, target);
        QFETCH(bool, refused);
        TempSqlite db({"create table t (a int)"});
        QTemporaryDir cwd;
        const QString before = QDir::currentPath();
        // An empty directory becomes the current one, so that a file made by the driver would be
        // seen there.
        QDir::setCurrent(cwd.path());
        if (target.contains(QLatin1String("%1")))
            target = target.arg(db.path());
        plat::aliases::define(QStringLiteral("CUTODBC"), {plat::AliasDefinition::Kind::Odbc, target});
        plat::Connection c;
        c.setAliasName(QStringLiteral("CUTODBC"));
        c.setDatabaseName(QStringLiteral("CUTODBC"));
        QString error;
        try {
            c.open();
        } catch (const plat::Error &e) {
            error = e.message();
        }
        // Set back before the comparisons, as a failed one leaves the function at once and later
        // tests would run in a deleted directory.
        QDir::setCurrent(before);
        if (refused)
            QCOMPARE(error, QStringLiteral("The ODBC connection of alias \"CUTODBC\" names no database (Database= or DSN=)"));
        else
            QVERIFY(!error.contains(QStringLiteral("names no database")));
        QCOMPARE(QDir(cwd.path()).entryList(QDir::Files), QStringList()); // nothing made by the driver
        // The next test uses the same name and must get it from its alias file.
        plat::aliases::undefine(QStringLiteral("CUTODBC"));
    }

    // The same string from an alias file whose value is not quoted.
    void unquotedAliasFileValueIsRefused()
    {
        TempSqlite db({"create table t (a int)"});
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("db-aliases.ini"));
        QFile ini(file);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // Without quotes the value ends at the semicolon, so DRIVER={SQLite3} is left and the
        // database is lost.
        ini.write(QStringLiteral("[CutOdbc]\nDriver=ODBC\nDataSource=DRIVER={SQLite3};Database=%1\n").arg(db.path()).toUtf8());
        ini.close();
        qputenv("VPLATFORM_ALIASES", file.toUtf8());
        plat::Connection c;
        c.setAliasName(QStringLiteral("CUTODBC"));
        QVERIFY_THROWS_EXCEPTION(plat::Error, c.open());
        qunsetenv("VPLATFORM_ALIASES");
        // The file the driver would have made bears the cut string as its name, in the current
        // directory.
        QVERIFY(!QFileInfo::exists(QStringLiteral("DRIVER={SQLite3}")));
    }

    void unknownAliasAndMissingFile()
    {
        plat::Connection c;
        c.setAliasName(QStringLiteral("NOSUCH"));
        QVERIFY_THROWS_EXCEPTION(plat::Error, c.open());
        // The directory does not exist either, so SQLite could not create the file, and the open
        // has to fail.
        plat::aliases::define(QStringLiteral("GONE"), {plat::AliasDefinition::Kind::Sqlite, QStringLiteral("/nonexistent/x.db")});
        // The same connection object is used again after a failed open, with another alias.
        c.setAliasName(QStringLiteral("GONE"));
        QVERIFY_THROWS_EXCEPTION(plat::Error, c.open());
    }
};

// Database and text code run without a window, so a core application is enough.
QTEST_GUILESS_MAIN(TestSqlText)
#include "tst_sql_text.moc"
