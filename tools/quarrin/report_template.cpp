#include "report_template.h"

#include "platform/data_list.h"
#include "platform/error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

namespace quarrin {
namespace {

constexpr int kFormat = 1;

struct CatalogueEntry {
    const char16_t *field;
    const char16_t *caption;
    double widthMm;
    bool inHeader;
    bool inTable;
};

// The fields of the shelf and goods lists, with the captions their grids show. The shelf's
// code heads the page, so the goods table leaves it out; specs, remarks and quantities are
// there to be chosen in the designer.
constexpr CatalogueEntry kCatalogue[] = {
    {u"ShelfCode", u"货架编号", 25, true, false},
    {u"ShelfName", u"货架名称", 40, true, false},
    {u"ShelfType", u"货架类型", 25, true, false},
    {u"ShelfSpecs", u"货架规格", 25, false, false},
    {u"GrpNo", u"所属部门", 20, true, false},
    {u"FzPep", u"负责人", 20, true, false},
    {u"Remark", u"备注", 40, false, false},
    {u"InCode", u"商品编码", 28, false, true},
    {u"fname", u"商品名称", 55, false, true},
    {u"barcode", u"商品条码", 38, false, true},
    {u"specs", u"规格", 24, false, true},
    {u"snprc", u"零售价", 22, false, true},
    {u"Qty", u"数量", 20, false, false},
};

QString alignName(Align align)
{
    switch (align) {
    case Align::Center: return QStringLiteral("center");
    case Align::Right: return QStringLiteral("right");
    case Align::Left: break;
    }
    return QStringLiteral("left");
}

[[noreturn]] void malformed(const QString &source, const QString &detail)
{
    throw plat::Error(QStringLiteral("报表模板文件格式错误：%1：%2").arg(source, detail));
}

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

    t.fontSize = qBound(kMinFontSize, json.value(QStringLiteral("fontSize")).toInt(t.fontSize), kMaxFontSize);
    t.showFooter = json.value(QStringLiteral("footer")).toBool(true);

    const QJsonArray headerArray = arrayOf(json, "header", source);
    for (qsizetype i = 0; i < headerArray.size(); ++i) {
        const QString where = QStringLiteral("header[%1]").arg(i);
        if (!headerArray.at(i).isObject())
            malformed(source, where + QStringLiteral(" 不是对象"));
        const QJsonObject o = headerArray.at(i).toObject();
        HeaderField h;
        h.field = requiredText(o, "field", source, where);
        h.caption = o.value(QStringLiteral("caption")).toString(defaultCaption(h.field));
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
        c.title = o.value(QStringLiteral("title")).toString(defaultCaption(c.field));
        c.widthMm = qBound(kMinWidthMm, o.value(QStringLiteral("width")).toDouble(c.widthMm), kMaxWidthMm);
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

std::optional<KnownField> knownField(const QString &field)
{
    for (const CatalogueEntry &e : kCatalogue) {
        if (field.compare(QString::fromUtf16(e.field), Qt::CaseInsensitive) == 0)
            return KnownField{QString::fromUtf16(e.caption), e.widthMm, e.inHeader, e.inTable};
    }
    return std::nullopt;
}

QString defaultCaption(const QString &field)
{
    const auto known = knownField(field);
    return known ? known->caption : field;
}

Column defaultColumn(const plat::DataList *list, const QString &field)
{
    Column c;
    c.field = field;
    c.title = defaultCaption(field);
    if (const auto known = knownField(field))
        c.widthMm = known->widthMm;
    const int index = list ? list->fieldIndex(field) : -1;
    if (index >= 0 && list->fieldDef(index).kind == plat::FieldKind::Number)
        c.align = Align::Right;
    return c;
}

ReportTemplate defaultTemplate(const QString &templateName, const plat::DataList *first,
                               const plat::DataList *second)
{
    ReportTemplate t;
    t.title = templateName;
    t.title.remove(QRegularExpression(QStringLiteral("-\\d+$")));

    const QStringList headerFields = fieldsOf(first);
    QStringList chosen;
    for (const QString &f : headerFields)
        if (const auto known = knownField(f); known && known->inHeader)
            chosen << f;
    const bool anyKnownHeader = std::any_of(headerFields.begin(), headerFields.end(),
                                            [](const QString &f) { return knownField(f).has_value(); });
    if (!anyKnownHeader)
        chosen = headerFields;
    for (const QString &f : std::as_const(chosen))
        t.header << HeaderField{f, defaultCaption(f)};

    const QStringList tableFields = fieldsOf(second);
    chosen.clear();
    for (const QString &f : tableFields)
        if (const auto known = knownField(f); known && known->inTable)
            chosen << f;
    const bool anyKnownColumn = std::any_of(tableFields.begin(), tableFields.end(),
                                            [](const QString &f) { return knownField(f).has_value(); });
    if (!anyKnownColumn)
        chosen = tableFields;
    for (const QString &f : std::as_const(chosen))
        t.columns << defaultColumn(second, f);
    return t;
}

QString TemplateStore::defaultFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Reports");
}

void TemplateStore::checkName(const QString &name)
{
    bool refused = name.trimmed().isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
                   || name.contains(QLatin1String(".."));
    for (const QChar c : name)
        refused = refused || c.unicode() < 32 || c.unicode() == 127;
    if (refused)
        throw plat::Error(QStringLiteral("报表模板名称不合法：") + name);
}

QString TemplateStore::pathOf(const QString &name) const
{
    checkName(name);
    return QDir(m_folder).filePath(name + QStringLiteral(".json"));
}

bool TemplateStore::exists(const QString &name) const
{
    return QFileInfo::exists(pathOf(name));
}

std::optional<ReportTemplate> TemplateStore::load(const QString &name) const
{
    const QString path = pathOf(name);
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw plat::Error(QStringLiteral("报表模板文件无法读取：%1：%2").arg(path, file.errorString()));
    QJsonParseError parseError {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        malformed(path, parseError.errorString());
    if (!document.isObject())
        malformed(path, QStringLiteral("不是 JSON 对象"));
    return ReportTemplate::fromJson(document.object(), path);
}

ReportTemplate TemplateStore::loadOrDefault(const QString &name, const plat::DataList *first,
                                            const plat::DataList *second) const
{
    if (auto stored = load(name))
        return *stored;
    return defaultTemplate(name, first, second);
}

void TemplateStore::save(const QString &name, const ReportTemplate &report) const
{
    const QString path = pathOf(name);
    if (!QDir().mkpath(m_folder))
        throw plat::Error(QStringLiteral("报表模板文件夹无法建立：") + m_folder);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw plat::Error(QStringLiteral("报表模板文件无法写入：%1：%2").arg(path, file.errorString()));
    file.write(QJsonDocument(report.toJson()).toJson(QJsonDocument::Indented));
    if (!file.commit())
        throw plat::Error(QStringLiteral("报表模板文件无法写入：%1：%2").arg(path, file.errorString()));
}

} // namespace quarrin
