/*
 * Turns report templates into JSON and back, fills in fields no template describes yet, and keeps
 * templates as text in a database table. Reading runs from the stored row through parse() to
 * fromJson(), which checks each part and raises plat::Error on the first one it refuses; saving
 * runs through toJson() to an update or an insert. When nothing is stored, loadOrDefault() works
 * down a chain of substitutes that ends in a template built from the data sets' own fields. The
 * store keeps only the connection name, so each call queries the table anew.
 */
#include "report_template.h"

#include "platform/data_list.h"
#include "platform/database.h"
#include "platform/error.h"

#include <QJsonArray>
#include <QJsonDocument>


namespace quarrin {
namespace {

constexpr int kFormat = 1;

QString alignName(Align align)
{
    // Left leaves the switch and shares the final return, so a value outside the enum is also
    // written as "left". The three words must match those fromJson() accepts.
    switch (align) {
    case Align::Center: return QStringLiteral("center");
    case Align::Right: return QStringLiteral("right");
    case Align::Left: break;
    }
    return QStringLiteral("left");
}

[[noreturn]] void malformed(const QString &source, const QString &detail)
{
    // Both texts go in with a single arg() call, so a "%1" inside the template name or the detail
    // is not taken for a placeholder.
    throw plat::Error(QStringLiteral("报表模板格式错误：%1：%2").arg(source, detail));
}

// Blank text counts as missing, but the trimming is only for the test: the value comes back with
// any surrounding spaces intact.
QString requiredText(const QJsonObject &object, const char *key, const QString &source, const QString &where)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString() || value.toString().trimmed().isEmpty())
        malformed(source, QStringLiteral("%1 缺少 \"%2\"").arg(where, QLatin1String(key)));
    return value.toString();
}

QJsonArray arrayOf(const QJsonObject &json, const char *key, const QString &source)
{
    const QJsonValue value = json.value(QLatin1String(key));
    // An absent key means an empty list, while an explicit JSON null is not "undefined" and is
    // refused below like any other non-array.
    if (value.isUndefined())
        return {};
    if (!value.isArray())
        malformed(source, QStringLiteral("\"%1\" 不是数组").arg(QLatin1String(key)));
    return value.toArray();
}

QStringList fieldsOf(const plat::DataList *list)
{
    return list ? list->fieldNames() : QStringList();
}

} // namespace

// Writes the values as they stand, with no range check. Sizes are bounded only in fromJson(), so a
// column 500 mm wide is written as 500 and read back as 400.
QJsonObject ReportTemplate::toJson() const
{
    QJsonArray headerArray;
    for (const HeaderField &h : header)
        headerArray.append(QJsonObject{{QStringLiteral("field"), h.field}, {QStringLiteral("caption"), h.caption}});
    QJsonArray columnArray;
    for (const Column &c : columns)
        columnArray.append(QJsonObject{{QStringLiteral("field"), c.field},
                                       {QStringLiteral("title"), c.title},
                                       {QStringLiteral("width"), c.widthMm},
                                       {QStringLiteral("align"), alignName(c.align)}});
    return QJsonObject{
        {QStringLiteral("format"), kFormat},
        {QStringLiteral("title"), title},
        {QStringLiteral("orientation"),
         orientation == QPageLayout::Landscape ? QStringLiteral("landscape") : QStringLiteral("portrait")},
        {QStringLiteral("fontSize"), fontSize},
        {QStringLiteral("footer"), showFooter},
        {QStringLiteral("header"), headerArray},
        {QStringLiteral("columns"), columnArray},
    };
}

ReportTemplate ReportTemplate::fromJson(const QJsonObject &json, const QString &source)
{
    ReportTemplate t;
    // A missing format is taken as the current one; any other whole number is refused before the
    // rest is read.
    const int format = json.value(QStringLiteral("format")).toInt(kFormat);
    if (format != kFormat)
        malformed(source, QStringLiteral("不支持的版本 %1").arg(format));
    t.title = json.value(QStringLiteral("title")).toString();

    const QString orientation = json.value(QStringLiteral("orientation")).toString(QStringLiteral("portrait"));
    if (orientation == QLatin1String("landscape"))
        t.orientation = QPageLayout::Landscape;
    else if (orientation == QLatin1String("portrait"))
        t.orientation = QPageLayout::Portrait;
    else
        malformed(source, QStringLiteral("未知的纸张方向 \"%1\"").arg(orientation));

    // toInt() falls back to the default for anything but a whole number, so 10.5 gives 10; 40 is
    // lowered to 24 and 2 raised to 6.
    t.fontSize = qBound(kMinFontSize, json.value(QStringLiteral("fontSize")).toInt(t.fontSize), kMaxFontSize);
    t.showFooter = json.value(QStringLiteral("footer")).toBool(true);

    const QJsonArray headerArray = arrayOf(json, "header", source);
    for (qsizetype i = 0; i < headerArray.size(); ++i) {
        // The zero-based position goes into the error text, so a fault in the second entry is
        // reported at header[1].
        const QString where = QStringLiteral("header[%1]").arg(i);
        if (!headerArray.at(i).isObject())
            malformed(source, where + QStringLiteral(" 不是对象"));
        const QJsonObject o = headerArray.at(i).toObject();
        HeaderField h;
        h.field = requiredText(o, "field", source, where);
        // The field name stands in only when the caption is absent or not a string; an empty
        // caption is kept empty.
        h.caption = o.value(QStringLiteral("caption")).toString(h.field);
        t.header << h;
    }

    const QJsonArray columnArray = arrayOf(json, "columns", source);
    for (qsizetype i = 0; i < columnArray.size(); ++i) {
        const QString where = QStringLiteral("columns[%1]").arg(i);
        if (!columnArray.at(i).isObject())
            malformed(source, where + QStringLiteral(" 不是对象"));
        const QJsonObject o = columnArray.at(i).toObject();
        Column c;
        c.field = requiredText(o, "field", source, where);
        c.title = o.value(QStringLiteral("title")).toString(c.field);
        // A missing width becomes the default of 25 mm before the bounds apply; 2 becomes 5.
        c.widthMm = qBound(kMinWidthMm, o.value(QStringLiteral("width")).toDouble(c.widthMm), kMaxWidthMm);
        // An absent or non-string value means left, but an unknown word is an error, not a silent
        // fallback.
        const QString align = o.value(QStringLiteral("align")).toString(QStringLiteral("left"));
        if (align == QLatin1String("left"))
            c.align = Align::Left;
        else if (align == QLatin1String("center"))
            c.align = Align::Center;
        else if (align == QLatin1String("right"))
            c.align = Align::Right;
        else
            malformed(source, QStringLiteral("%1 未知的对齐方式 \"%2\"").arg(where, align));
        t.columns << c;
    }
    return t;
}

ReportTemplate ReportTemplate::parse(const QByteArray &json, const QString &source)
{
    QJsonParseError parseError {};
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        malformed(source, parseError.errorString());
    if (!document.isObject())
        malformed(source, QStringLiteral("不是 JSON 对象"));
    return fromJson(document.object(), source);
}

// Field names match regardless of case. Header captions win over column titles, and empty ones are
// passed over, so the search goes on to the next match and ends at the field name itself.
QString FieldHints::caption(const QString &field) const
{
    for (const HeaderField &h : m_known.header)
        if (h.field.compare(field, Qt::CaseInsensitive) == 0 && !h.caption.isEmpty())
            return h.caption;
    for (const Column &c : m_known.columns)
        if (c.field.compare(field, Qt::CaseInsensitive) == 0 && !c.title.isEmpty())
            return c.title;
    return field;
}

// A column the known template already has is returned whole, with its own width, alignment and
// spelling of the field name. Only otherwise is one built from the data set's field definition.
Column FieldHints::column(const plat::DataList *list, const QString &field) const
{
    for (const Column &c : m_known.columns)
        if (c.field.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    Column c;
    c.field = field;
    c.title = caption(field);
    // Without a data set or a matching field the index stays negative, and the column keeps the
    // default width and left alignment.
    const int index = list ? list->fieldIndex(field) : -1;
    if (index >= 0) {
        const plat::FieldDef &def = list->fieldDef(index);
        if (def.kind == plat::FieldKind::Number) {
            c.align = Align::Right;
            c.widthMm = 24;
        } else if (def.width > 0) {
            // Room for the longest value at the default size (2 mm a character), within reason.
            c.widthMm = qBound(15.0, 2.0 * def.width + 3, 60.0);
        }
    }
    return c;
}

QString baseNameOf(const QString &templateName)
{
    // "Shelf01" gives "Shelf", while "01" stays "01", so the result is empty only for an empty
    // name.
    return templateName.size() > 2 ? templateName.left(templateName.size() - 2) : templateName;
}

ReportTemplate genericTemplate(const QString &templateName, const plat::DataList *first,
                               const plat::DataList *second)
{
    ReportTemplate t;
    t.title = baseNameOf(templateName);
    // These hints know no template, so captions come out as field names and widths from the field
    // definitions.
    const FieldHints hints;
    for (const QString &f : fieldsOf(first))
        t.header << HeaderField{f, hints.caption(f)};
    for (const QString &f : fieldsOf(second))
        t.columns << hints.column(second, f);
    return t;
}

TemplateStore TemplateStore::forDataSets(const plat::DataList *first, const plat::DataList *second)
{
    // With neither data set naming a connection the store gets an empty name, which readRow()
    // refuses at the first read or save.
    QString name = second ? second->databaseName() : QString();
    if (name.isEmpty() && first)
        name = first->databaseName();
    return TemplateStore(name);
}

void TemplateStore::checkName(const QString &name)
{
    bool refused = name.trimmed().isEmpty() || name.size() > 50 || name.contains(QLatin1Char('/'))
                   || name.contains(QLatin1Char('\\')) || name.contains(QLatin1String(".."));
    // Control characters are refused one by one, as the checks above look only at blankness,
    // length and path-like parts.
    for (const QChar c : name)
        refused = refused || c.unicode() < 32 || c.unicode() == 127;
    if (refused)
        throw plat::Error(QStringLiteral("报表模板名称不合法：") + name);
}

namespace {

// The stored row of a template: whether there is one, and its template text.
struct StoredRow {
    bool exists = false;
    QVariant text;
};

// Keeps a missing row apart from a row whose text is null: save() needs the first distinction,
// while loading treats both as no template.
StoredRow readRow(const QString &databaseName, const QString &name)
{
    if (databaseName.isEmpty())
        throw plat::Error(QStringLiteral("没有数据库连接"));
    plat::Query query;
    query.setDatabaseName(databaseName);
    query.setSql(QStringLiteral("select RptTemplate from xtprnreport where RptName = :RptName"));
    query.setParam(QStringLiteral("RptName"), name);
    query.open();
    StoredRow row;
    if (!query.isEmpty()) {
        row.exists = true;
        row.text = query.field(QStringLiteral("RptTemplate")).value();
    }
    return row;
}

// The stored text of a template, null when none; a failed read says what could not be read.
QString storedText(const QString &databaseName, const QString &name)
{
    // Stands outside the try block, so a refused name keeps its own message instead of being
    // reported as a failed read.
    TemplateStore::checkName(name);
    try {
        const QVariant text = readRow(databaseName, name).text;
        return text.isNull() ? QString() : text.toString();
    } catch (const plat::Error &e) {
        throw plat::Error(QStringLiteral("报表模板无法读取：") + e.message());
    }
}

} // namespace

bool TemplateStore::exists(const QString &name) const
{
    // True only for a row with non-blank text, unlike StoredRow::exists, which is true for any row
    // found.
    return !storedText(m_databaseName, name).trimmed().isEmpty();
}

std::optional<ReportTemplate> TemplateStore::load(const QString &name) const
{
    const QString text = storedText(m_databaseName, name);
    if (text.trimmed().isEmpty())
        return std::nullopt;
    // Parsing happens after the read has succeeded, so malformed text raises with the template's
    // name and is not taken for "none stored".
    return ReportTemplate::parse(text.toUtf8(), name);
}

ReportTemplate TemplateStore::loadOrDefault(const QString &name, const plat::DataList *first,
                                            const plat::DataList *second,
                                            const std::optional<ReportTemplate> &callerDefault) const
{
    // Only an absent template leads on to the next choice; a failed read or a malformed template
    // raises from here.
    if (auto stored = load(name))
        return *stored;
    const QString base = baseNameOf(name);
    // A name of two characters or fewer is its own base and is not looked up twice. A blank base
    // is skipped because checkName() would raise for it.
    if (base != name && !base.trimmed().isEmpty()) {
        if (auto stored = load(base))
            return *stored;
    }
    if (callerDefault)
        return *callerDefault;
    // Takes the full name, not the base, because genericTemplate() strips the suffix for the title
    // itself.
    return genericTemplate(name, first, second);
}

void TemplateStore::save(const QString &name, const ReportTemplate &report) const
{
    checkName(name);
    try {
        // Asks for the row, not for its text: a name with a null template must be updated, not
        // inserted again.
        const bool exists = readRow(m_databaseName, name).exists;
        plat::Query query;
        query.setDatabaseName(m_databaseName);
        query.setSql(exists ? QStringLiteral("update xtprnreport set RptTemplate = :RptTemplate where RptName = :RptName")
                            : QStringLiteral("insert into xtprnreport (RptName, RptTemplate) values (:RptName, :RptTemplate)"));
        // Both statements use the same two parameter names, so the binding need not depend on
        // which was chosen.
        query.setParam(QStringLiteral("RptName"), name);
        query.setParam(QStringLiteral("RptTemplate"),
                       QString::fromUtf8(QJsonDocument(report.toJson()).toJson(QJsonDocument::Indented)));
        query.execSql();
    } catch (const plat::Error &e) {
        throw plat::Error(QStringLiteral("报表模板无法保存：") + e.message());
    }
}

} // namespace quarrin
