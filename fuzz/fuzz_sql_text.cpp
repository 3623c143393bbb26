// The double-quote translation of statements. Any text is prepared without fault; and any
// value written between double quotes (inner double quotes doubled) reaches the server as one
// single-quoted literal of exactly that value: nothing in it ends the literal early, starts a
// comment or becomes a parameter.
#include "platform/sql_text.h"

#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const plat::sql::PreparedText any = plat::sql::prepare(input);
    check(any.text.count(QLatin1Char('?')) >= any.parameters.size());

    const QString value = input;
    const QString statement = QStringLiteral("select * from goods where fname = \"")
        + QString(value).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QStringLiteral("\" and incode = :incode ");
    const plat::sql::PreparedText prepared = plat::sql::prepare(statement);
    const QString expected = QStringLiteral("select * from goods where fname = '")
        + QString(value).replace(QLatin1Char('\''), QStringLiteral("''")) + QStringLiteral("' and incode = ? ");
    check(prepared.text == expected);
    check(prepared.parameters == QStringList{QStringLiteral("incode")});
    return 0;
}
