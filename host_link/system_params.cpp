#include "system_params.h"

#include "common/message_boxes.h"
#include "library_connection.h"
#include "platform/error.h"

namespace vorbel {
namespace {
TSystemParams params;

QString asText(const plat::FieldValue &f)
{
    QString s = f.asString();
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b).unicode() <= 32)
        ++b;
    while (e > b && s.at(e - 1).unicode() <= 32)
        --e;
    return s.mid(b, e - b);
}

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

TSystemParams &SystemParams()
{
    return params;
}

void LoadSystemParams()
{
    try {
        plat::Query q;
        PrepareQuery(q, QStringLiteral(" select * from Important "));
        q.open();
        auto f = [&q](const char *name) { return q.field(QLatin1String(name)); };
        // Each value is stored as soon as it is read: a failing column leaves the rest as they were.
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
        params.IsLxKc = asFlag(f("IsLxKc"), false);
        params.PrintRpt = f("PrintRpt").asInteger();
        params.PrtRptMode = f("PrtRptMode").asInteger();
        params.Iprecision = f("Iprecision").asInteger();
        params.Rprecision = f("Rprecision").asInteger();
        params.Mprecision = f("Mprecision").asInteger();
        params.Nprecision = f("Nprecision").asInteger();
        params.SysType = asFlag(f("SysType"), false);
        if (params.SysType.isEmpty())
            params.SysType = QStringLiteral("0");
    } catch (...) {
        ErrorBox(QStringLiteral("系统参数读错误!") + plat::messageOf(std::current_exception()));
    }
}

} // namespace vorbel
