/*
 * Holds one shared settings record, so a reference from SystemParams shows new values after each
 * LoadSystemParams.
 */
#include "system_params.h"

#include "back_office_tables.h"

namespace vorbel {
namespace {
TSystemParams params;
} // namespace

TSystemParams &SystemParams()
{
    return params;
}

void LoadSystemParams()
{
    BackOfficeTables::readSystemParams(params);
    if (params.SysType.isEmpty())
        params.SysType = QStringLiteral("0");
}

} // namespace vorbel
