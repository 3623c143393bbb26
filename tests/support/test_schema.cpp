/*
 * Loads a schema script from the source tree when a test asks for it and cuts it into single
 * statements, in file order, ready for a test database's statement list. A script that cannot be
 * opened throws, so the test stops there and not later on missing tables.
 */
#include "test_schema.h"

#include <QFile>
#include <QRegularExpression>
#include <stdexcept>

namespace testing_support {

namespace {
QStringList statementsOf(const QString &name)
{
    QFile file(QStringLiteral(VORBEL_SOURCE_DIR "/db/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read db/" + name.toStdString());
    QStringList lines;
    // Comment lines go before the cut at semicolons, since a semicolon in one would split a
    // statement. The cut ignores quotes and trigger bodies, so the scripts must have neither with
    // a semicolon inside.
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
        if (!line.trimmed().startsWith(QLatin1String("--")))
            lines << line;
    QStringList statements;
    for (const QString &s : lines.join(QLatin1Char('\n')).split(QLatin1Char(';')))
        if (!s.trimmed().isEmpty())
            statements << s.trimmed();
    return statements;
}
} // namespace

QStringList shelfSchema()
{
    return statementsOf(QStringLiteral("schema_sqlite.sql"));
}

QStringList shelfSchema(Driver driver)
{
    return driver == Driver::PostgreSql ? statementsOf(QStringLiteral("schema_postgresql.sql")) : shelfSchema();
}

QString importantRow(int printRpt, int prtRptMode, int rprecision)
{
    return QStringLiteral("insert into Important values ('0101','连锁总店',3,'y','n','Y',12,'a',5,'y','y',%1,%2,2,%3,2,0,'1')")
        .arg(printRpt)
        .arg(prtRptMode)
        .arg(rprecision);
}

} // namespace testing_support
