#pragma once
// A report template of the report library: what a report shows and how, stored as a small JSON
// file named after the template in one folder of templates.
//
// File format (UTF-8 JSON object):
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
    // `source` names the file in error messages. Sizes out of range are brought into range.
    static ReportTemplate fromJson(const QJsonObject &json, const QString &source);
};

// Caption, column width and where a field of the back-office lists goes by default.
struct KnownField {
    QString caption;
    double widthMm = 25;
    bool inHeader = false; // shown above the table by default
    bool inTable = false;  // shown as a column by default
};
std::optional<KnownField> knownField(const QString &field);
// The caption a field gets when it is first shown: its known caption, or its name.
QString defaultCaption(const QString &field);
// A new column for a field of `list` (numbers aligned right).
Column defaultColumn(const plat::DataList *list, const QString &field);

// The template used while none is stored: the title from the template name (without a "-n"
// design suffix), the known fields of each data set that go there by default; a data set with
// no known field shows all of its fields.
ReportTemplate defaultTemplate(const QString &templateName, const plat::DataList *first,
                               const plat::DataList *second);

// The folder of templates and the files in it.
class TemplateStore {
public:
    // The folder "Reports" beside the host executable.
    static QString defaultFolder();
    explicit TemplateStore(QString folder = defaultFolder()) : m_folder(std::move(folder)) {}
    QString folder() const { return m_folder; }

    // Raises for a name that could lead outside the folder: empty, with "/", "\", "..", or a
    // control character.
    static void checkName(const QString &name);
    // The file of a template (the name checked first).
    QString pathOf(const QString &name) const;
    bool exists(const QString &name) const;
    // The stored template, or nothing when its file does not exist; raises when the file
    // cannot be read or is not a template.
    std::optional<ReportTemplate> load(const QString &name) const;
    // The stored template, or the default one for the data sets.
    ReportTemplate loadOrDefault(const QString &name, const plat::DataList *first,
                                 const plat::DataList *second) const;
    // Writes the file (and the folder when needed) in one step: a failed write keeps the file
    // as it was.
    void save(const QString &name, const ReportTemplate &report) const;

private:
    QString m_folder;
};

} // namespace quarrin
