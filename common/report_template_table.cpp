/*
 * Runs one parameterised LIKE query and copies the name column of its rows into a list, in the
 * order the database returns them.
 */
#include "report_template_table.h"

#include "host_link/library_connection.h"

namespace vorbel {

QStringList ReportTemplateTable::storedNames(const QString &baseName)
{
    plat::Query query;
    PrepareQuery(query, QStringLiteral("select RptName from xtprnreport where RptName like :RptName order by RptName "));
    // Base "Sale" finds "Sale01" but neither "Sale" nor "Sale001".
    query.setParam(QStringLiteral("RptName"), baseName + QStringLiteral("__"));
    query.open();
    QStringList names;
    for (query.first(); !query.eof(); query.next())
        names << query.field(QStringLiteral("RptName")).asString();
    query.close();
    return names;
}

} // namespace vorbel
