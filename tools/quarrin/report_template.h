#pragma once
// A report template of the report library: what a report shows and how, stored as JSON text
// in the back office's table of report templates.
//
// Format (UTF-8 JSON object):
//   { "format": 1, "title": "货架商品对照", "orientation": "portrait" | "landscape",
//     "fontSize": 10, "footer": true,
//     "header":  [ { "field": "ShelfCode", "caption": "货架编号" }, ... ],
//     "columns": [ { "field": "InCode", "title": "商品编码", "width": 28,
//                    "align": "left" | "center" | "right" }, ... ] }
// "header" lists the fields of the first data set's current row shown above the table, in
// order; "columns" the fields of the second data set shown as table columns, in order, each
// "width" millimetres wide. Errors are raised as plat::Error.

#include <QJsonObject>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace plat {
class DataList;
}

namespace quarrin {

enum class Align { Left, Center, Right };

struct HeaderField {
    QString field;
    QString caption;
    bool operator==(const HeaderField &) const = default;
};

struct Column {
    QString field;
    QString title;
    double widthMm = 25;
    Align align = Align::Left;
    bool operator==(const Column &) const = default;
};

struct ReportTemplate {
    static constexpr int kMinFontSize = 6;
    static constexpr int kMaxFontSize = 24;
    static constexpr double kMinWidthMm = 5;
    static constexpr double kMaxWidthMm = 400;

    QString title;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    int fontSize = 10; // points
    bool showFooter = true; // the row count and the print date under the table
    QVector<HeaderField> header;
    QVector<Column> columns;

    bool operator==(const ReportTemplate &) const = default;

    QJsonObject toJson() const;
    // `source` names the template in error messages. Sizes out of range are brought into range.
    static ReportTemplate fromJson(const QJsonObject &json, const QString &source);
    // From JSON text; raises for text that is not a template.
    static ReportTemplate parse(const QByteArray &json, const QString &source);
};

// The hints for fields that a template does not show yet (captions, widths, alignment), taken
// from a template that knows them, usually the caller's default; a field it does not name gets
// its own name as caption and a width from its data set's field.
class FieldHints {
public:
    FieldHints() = default;
    explicit FieldHints(const ReportTemplate &known) : m_known(known) {}
    QString caption(const QString &field) const;
    // A new column for a field of `list` (numbers aligned right).
    Column column(const plat::DataList *list, const QString &field) const;

private:
    ReportTemplate m_known;
};

// The template used while none is stored and the caller gave no default: every field of the
// first data set above the table, every field of the second as a column, each as wide as its
// values can be (within the paper), named by their field names. The title is the template
// name without its two-character suffix.
ReportTemplate genericTemplate(const QString &templateName, const plat::DataList *first,
                               const plat::DataList *second);
// A template's name without the two characters that follow its report's base name (the whole
// name when it is that short).
QString baseNameOf(const QString &templateName);

// The templates of the back office, shared by every workstation: table xtprnreport, one row
// per template name (RptName), the designed template as JSON text in RptTemplate (null for a
// name whose template was never designed).
class TemplateStore {
public:
    // On the connection known under `databaseName` (the data sets' connection).
    explicit TemplateStore(QString databaseName) : m_databaseName(std::move(databaseName)) {}
    // The connection of the data sets handed to the library: the second's, else the first's.
    static TemplateStore forDataSets(const plat::DataList *first, const plat::DataList *second);
    QString databaseName() const { return m_databaseName; }

    // Raises for a name that the library refuses: empty, longer than the table's 50
    // characters, with "/", "\", "..", or a control character.
    static void checkName(const QString &name);
    // True when a template was designed under the name.
    bool exists(const QString &name) const;
    // The stored template, or nothing when none was designed under the name; raises when the
    // table cannot be read or the stored text is not a template.
    std::optional<ReportTemplate> load(const QString &name) const;
    // The template a report of this name is printed or designed with: the stored one; else the
    // default stored under the report's base name; else `callerDefault` (the caller's, when
    // given); else the generic one for the data sets.
    ReportTemplate loadOrDefault(const QString &name, const plat::DataList *first, const plat::DataList *second,
                                 const std::optional<ReportTemplate> &callerDefault = std::nullopt) const;
    // Stores the template under its name (a new row, or the template of the existing row).
    void save(const QString &name, const ReportTemplate &report) const;

private:
    QString m_databaseName;
};

} // namespace quarrin
