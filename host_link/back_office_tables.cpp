/*
 * Turns rows of the back office's tables into plain Qt values. Both readers set up a local query
 * with PrepareQuery, so they use whichever library connection is registered at that moment, and
 * neither catches an error.
 */
#include "back_office_tables.h"

#include "library_connection.h"

#include "platform/gbk.h"

namespace vorbel {
namespace {

// Trimmed of characters with codes 0 to 32 at both ends, as the share block's texts are.
QString asText(const plat::FieldValue &f)
{
    return plat::gbk::trimmed(f.asString());
}

// Keeps only the first character, untrimmed: with upperCase "yes" becomes "Y" (121 - 97 + 65 =
// 89), while " y" yields a blank. Characters outside a to z pass unchanged.
QString asFlag(const plat::FieldValue &f, bool upperCase)
{
    const QString s = f.asString();
    if (s.isEmpty())
        return QString();
    QChar c = s.at(0);
    if (upperCase && c >= QLatin1Char('a') && c <= QLatin1Char('z'))
        c = QChar(c.unicode() - 'a' + 'A');
    return QString(c);
}

} // namespace

QStringList BackOfficeTables::userDescriptions()
{
    plat::Query q;
    PrepareQuery(q, QStringLiteral("select username,userscrip from muser order by username "));
    q.open();
    QStringList names;
    // An empty table meets eof at once and gives an empty list.
    for (q.first(); !q.eof(); q.next())
        names << q.field(QStringLiteral("userscrip")).asString();
    return names;
}

void BackOfficeTables::readSystemParams(TSystemParams &params)
{
    plat::Query q;
    PrepareQuery(q, QStringLiteral(" select * from Important "));
    q.open();
    // Looks columns up by name in the row the query stands on after open; nothing here moves it
    // on.
    auto f = [&q](const char *name) { return q.field(QLatin1String(name)); };
    params.shopno = asText(f("shopno"));
    params.p1 = asText(f("p1"));
    params.p2 = f("p2").asInteger();
    params.SPFlag = asFlag(f("SPFlag"), true);
    params.PLFlag = asFlag(f("PLFlag"), true);
    params.DHFlag = asFlag(f("DHFlag"), true);
    params.LogSaveMonth = f("LogSaveMonth").asInteger();
    params.ShopMode = asFlag(f("ShopMode"), true);
    params.DJNum = f("DJNum").asInteger();
    params.CheckBarCode = asFlag(f("CheckBarCode"), true);
    // Letter case is kept here, so "a" and "A" stay different values.
    params.IsLxKc = asFlag(f("IsLxKc"), false);
    params.PrintRpt = f("PrintRpt").asInteger();
    params.PrtRptMode = f("PrtRptMode").asInteger();
    params.Iprecision = f("Iprecision").asInteger();
    params.Rprecision = f("Rprecision").asInteger();
    params.Mprecision = f("Mprecision").asInteger();
    params.Nprecision = f("Nprecision").asInteger();
    params.SysType = asFlag(f("SysType"), false);
}

} // namespace vorbel
