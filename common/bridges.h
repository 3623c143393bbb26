#pragma once
// The bridges to the host's two outside libraries: the report-printing library "Quarrin.dll"
// (entry CommPrn) and the grid-tools library "Brenlo.dll". Each bridge loads its library by
// file name when it is called, resolves one entry, calls it and frees the library before it
// returns; nothing stays loaded between calls. Messages go through ErrorBox; failures of the
// lists that the tools act on pass on to the caller.

#include <QList>
#include <QString>
#include <array>

namespace plat {
class DataList;
class DbGrid;
} // namespace plat

namespace vorbel {

// What a report shows while no template of it was designed: the caller knows its data. The
// header fields come from the first data set's current row, the columns from the second's rows.
struct ReportField {
    QString field;
    QString caption;
    double widthMm = 25; // columns only
    bool alignRight = false; // columns only
};
struct ReportDefaults {
    QString title;
    QList<ReportField> header;
    QList<ReportField> columns;
    bool isEmpty() const { return header.isEmpty() && columns.isEmpty(); }
    // In the report library's template format.
    QByteArray toTemplateJson() const;
};

// Kind 0 designs the template, kinds 1 to 3 print in that print kind. Asks the user for the
// template first (design names for kind 0, stored templates otherwise). `defaults`, when
// given, goes to the report library as its default template (the first further value, unless
// the caller set that). A failure that the report library raises passes on to the caller.
void RunReport(int kind, const QString &text, const QString &reportBaseName, int number,
               plat::DataList *firstDataSet, plat::DataList *secondDataSet,
               const std::array<void *, 8> &further = {}, const ReportDefaults &defaults = {});

// Prints labels, one for each of `rows` of `list`, through the report library's entry
// PrnLabels: its label dialog asks for the label size and for preview, print or a PDF file.
// `labelTemplate` says what a label shows (JSON, in the report library's label format);
// `user` is whose choices are remembered. A failure the library raises (bar codes that cannot
// be drawn, named) passes on to the caller; nothing is printed then.
void PrintLabels(const QByteArray &labelTemplate, plat::DataList *list, const QList<int> &rows, const QString &user);

// Locates a row of the grid's list with the tool's search; true when a row was found. The
// tool's "查找下一个" searches from the row after the current one. The search is kept on the
// grid (property kLastLocateProperty) for GridLocateNext.
bool GridLocate(plat::DbGrid *grid);
// "查找下一个" (F3): the grid's last search again, from the row after the current one; without
// one, GridLocate. The messages are GridLocate's.
bool GridLocateNext(plat::DbGrid *grid);
inline constexpr const char *kLastLocateProperty = "lastLocate";
// Sets the tool's filter expression on the grid's list and switches filtering on.
void GridFilter(plat::DbGrid *grid);
// Lets the user pick a row of `tablePart` (the text after FROM: a table, optionally with WHERE
// and ORDER BY), showing the fields (joined by "|") under the titles (joined by "|"); returns
// the first field's value of the chosen row, or an empty text.
QString SelectGridRow(const QString &tablePart, const QString &fieldList, const QString &titles);
// Lets the user choose the grid's columns.
void GridColumns(plat::DbGrid *grid);

// The steps after a grid tool has returned, on its copied result text: a leading field, "|" and
// the payload. A text of fewer than two characters is no choice and changes nothing.

// The payload: the part after the first bar (the whole text when it has none); empty for no
// choice.
QString ToolPayload(const QString &resultText);

// The locate payload "field|value|case|partial", taken apart in its fixed sequence with
// SplitSide: a payload with too few bars repeats its last part (a payload without bars is
// field, value and both flags at once). Case flag "1": case-sensitive; partial flag other
// than "1": the whole value must match.
struct LocateRequest {
    QString field;
    QString value;
    bool caseSensitive = false;
    bool partial = true;
};
LocateRequest SplitLocateResult(const QString &resultText);
// The leading field of a locate result that asks for the next match ("查找下一个").
inline const QString kFindNextField = QStringLiteral("N");
bool IsFindNext(const QString &resultText);
// Searches the list from its first row (from the row after the current one for a result of
// "查找下一个") and makes the first match current: true when found. A field the list lacks or
// a value of the wrong type shows "数据类型不一致！", no match "没有找到相应的数据行！"; any
// other failure of the search (reading further rows) raises.
bool ApplyLocateResult(plat::DataList &list, const QString &resultText);
// The same from row `from` on.
bool ApplyLocateResult(plat::DataList &list, const QString &resultText, int from);
// Sets the payload as the list's filter and switches filtering on (an empty payload shows
// every row). An expression the list rejects shows "错误的过滤条件!" and leaves the list as it was;
// a failure to read the rows it lets through puts the old filter back and raises.
void ApplyFilterResult(plat::DataList &list, const QString &resultText);

} // namespace vorbel
