// The bridges to the grid-tools library "Brenlo.dll" (tools/brenlo/brenlo.h).

#include "bridges.h"

#include "message_boxes.h"
#include "text_routines.h"

#include "host_link/current_application.h"
#include "platform/data_list.h"
#include "platform/db_grid.h"
#include "platform/error.h"
#include "platform/filter_expression.h"
#include "platform/library_loader.h"

#define BRENLO_ENTRY_TYPES_ONLY
#include "tools/brenlo/brenlo.h"

#include <QByteArray>
#include <exception>
#include <optional>

namespace vorbel {
namespace {

const QChar kBar = QLatin1Char('|');

// The grid-tools library for one bridge call: loaded by file name, freed on every way out.
class GridToolsLibrary {
public:
    GridToolsLibrary() = default;
    GridToolsLibrary(const GridToolsLibrary &) = delete;
    GridToolsLibrary &operator=(const GridToolsLibrary &) = delete;
    ~GridToolsLibrary() { m_library.free(); }

    // Loads the library and resolves the entry; a step that fails shows its message and gives
    // nullptr.
    template<class Entry>
    Entry open(const char *entryName)
    {
        if (!m_library.load(QStringLiteral("Brenlo.dll"))) {
            ErrorBox(QStringLiteral("DLL文件打开失败，请查找！"));
            return nullptr;
        }
        const auto entry = m_library.resolveAs<Entry>(entryName);
        if (!entry)
            ErrorBox(QStringLiteral("函数连接错误！"));
        return entry;
    }

    // After a tool has returned normally: the library's optional SetOldApplication.
    void restoreApplication() const
    {
        if (const auto restore = m_library.resolveAs<SetOldApplicationProc>("SetOldApplication"))
            restore();
    }

private:
    plat::Library m_library;
};

void *applicationArgument()
{
    return currentApplication();
}

// Runs a tool that returns a text. Nothing when a step failed or the tool raised a failure:
// then the library is freed and nothing is shown (the tool has told the user itself).
template<class Entry, class Call>
std::optional<QString> runTextTool(const char *entryName, Call call)
{
    GridToolsLibrary library;
    const Entry entry = library.open<Entry>(entryName);
    if (!entry)
        return std::nullopt;
    QString copied;
    try {
        const char *result = call(entry);
        if (!result)
            return std::nullopt;
        // The text belongs to the library: copy it before anything else reaches the library.
        copied = QString::fromUtf8(result);
    } catch (...) {
        // A tool that throws across its C boundary: its error object is gone by the time the
        // library is freed, as the catch block ends first.
        return std::nullopt;
    }
    library.restoreApplication();
    return copied;
}

// Whether the list can search its field for the value: it has the field, and a number field
// reads the value as a number (a blank value searches for no value), as the list converts it.
bool searchable(const plat::DataList &list, const LocateRequest &request)
{
    const int field = list.fieldIndex(request.field);
    if (field < 0)
        return false;
    if (list.fieldDef(field).kind != plat::FieldKind::Number)
        return true;
    const QString text = request.value.trimmed();
    bool number = text.isEmpty();
    if (!number)
        text.toDouble(&number);
    return number;
}

// Whether the list takes the expression: it parses, and an open list has every field it names.
bool acceptedFilter(const plat::DataList &list, const QString &expression)
{
    try {
        const plat::FilterExpression parsed = plat::FilterExpression::parse(expression);
        if (list.isOpen())
            for (const QString &name : parsed.fieldNames())
                if (!list.hasField(name))
                    return false;
        return true;
    } catch (const plat::Error &) {
        return false;
    }
}

} // namespace

QString ToolPayload(const QString &resultText)
{
    if (resultText.size() < 2)
        return QString();
    return SplitSide(resultText, kBar, QLatin1Char('R'));
}

LocateRequest SplitLocateResult(const QString &resultText)
{
    QString t = SplitSide(resultText, kBar, QLatin1Char('R'));
    LocateRequest request;
    request.field = SplitSide(t, kBar, QLatin1Char('L'));
    t = SplitSide(t, kBar, QLatin1Char('R'));
    request.value = SplitSide(t, kBar, QLatin1Char('L'));
    t = SplitSide(t, kBar, QLatin1Char('R'));
    const QString caseFlag = SplitSide(t, kBar, QLatin1Char('L'));
    const QString partialFlag = SplitSide(t, kBar, QLatin1Char('R'));
    request.caseSensitive = caseFlag == QLatin1String("1");
    request.partial = partialFlag == QLatin1String("1");
    return request;
}

bool IsFindNext(const QString &resultText)
{
    return SplitSide(resultText, kBar, QLatin1Char('L')) == kFindNextField;
}

bool ApplyLocateResult(plat::DataList &list, const QString &resultText)
{
    return ApplyLocateResult(list, resultText, IsFindNext(resultText) ? list.currentRow() + 1 : 0);
}

bool ApplyLocateResult(plat::DataList &list, const QString &resultText, int from)
{
    if (resultText.size() < 2)
        return false;
    const LocateRequest request = SplitLocateResult(resultText);
    if (!searchable(list, request)) {
        ErrorBox(QStringLiteral("数据类型不一致！"));
        return false;
    }
    // Any other failure, such as a connection lost while the search reads further rows, is no
    // mismatch of types: it passes on with its own message.
    const bool found = list.locate(request.field, request.value, !request.caseSensitive, request.partial, from);
    if (!found)
        ErrorBox(QStringLiteral("没有找到相应的数据行！"));
    return found;
}

void ApplyFilterResult(plat::DataList &list, const QString &resultText)
{
    if (resultText.size() < 2)
        return;
    const QString expression = ToolPayload(resultText);
    if (!acceptedFilter(list, expression)) {
        ErrorBox(QStringLiteral("错误的过滤条件!"));
        return;
    }
    const QString previous = list.filter();
    const bool wasFiltered = list.isFiltered();
    try {
        list.setFilter(expression);
        list.setFiltered(true);
    } catch (...) {
        // A good expression whose rows could not be read (a lost connection): back to the old
        // filter, and the failure passes on with its own message.
        QString message = plat::messageOf(std::current_exception());
        try {
            if (list.filter() != previous)
                list.setFilter(previous);
            list.setFiltered(wasFiltered);
        } catch (...) {
            message += QLatin1Char('\n') + plat::messageOf(std::current_exception());
        }
        throw plat::Error(message);
    }
}

bool GridLocate(plat::DbGrid *grid)
{
    plat::DataList *list = grid ? grid->dataList() : nullptr;
    if (!list || !list->isOpen() || list->isEmpty())
        return false;
    const auto result = runTextTool<xtShowGridEhLocateProc>(
        "xtShowGridEhLocate", [grid](xtShowGridEhLocateProc entry) { return entry(applicationArgument(), grid); });
    if (!result)
        return false;
    // Kept for "查找下一个" (F3) on this grid.
    if (result->size() >= 2)
        grid->setProperty(kLastLocateProperty, *result);
    return ApplyLocateResult(*list, *result);
}

bool GridLocateNext(plat::DbGrid *grid)
{
    plat::DataList *list = grid ? grid->dataList() : nullptr;
    if (!list || !list->isOpen() || list->isEmpty())
        return false;
    const QString last = grid->property(kLastLocateProperty).toString();
    if (last.isEmpty())
        return GridLocate(grid); // nothing looked for yet: the tool asks what
    return ApplyLocateResult(*list, last, list->currentRow() + 1);
}

void GridFilter(plat::DbGrid *grid)
{
    plat::DataList *list = grid ? grid->dataList() : nullptr;
    if (!list || !list->isOpen())
        return;
    const auto result = runTextTool<xtShowGridEhFilterProc>(
        "xtShowGridEhFilter", [grid](xtShowGridEhFilterProc entry) { return entry(applicationArgument(), grid); });
    if (result)
        ApplyFilterResult(*list, *result);
}

QString SelectGridRow(const QString &tablePart, const QString &fieldList, const QString &titles)
{
    const QByteArray table = tablePart.toUtf8();
    const QByteArray fields = fieldList.toUtf8();
    const QByteArray headings = titles.toUtf8();
    const auto result = runTextTool<xtShowSelectGridProc>("xtShowSelectGrid", [&](xtShowSelectGridProc entry) {
        return entry(applicationArgument(), table.constData(), fields.constData(), headings.constData(), 0);
    });
    return result ? ToolPayload(*result) : QString();
}

void GridColumns(plat::DbGrid *grid)
{
    plat::DataList *list = grid ? grid->dataList() : nullptr;
    if (!list || !list->isOpen())
        return;
    GridToolsLibrary library;
    const auto entry = library.open<xtSelGridEhColumnProc>("xtSelGridEhColumn");
    if (!entry)
        return;
    int done = 0;
    try {
        done = entry(applicationArgument(), grid);
    } catch (...) {
        return; // as for the text tools
    }
    if (done)
        library.restoreApplication();
}

} // namespace vorbel
