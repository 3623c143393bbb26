/*
 * Turns rows of a data set into labels with text and a bar code and lays them out on A4 pages. The
 * JSON template is parsed first; the LabelSheet constructor then reads the rows and makes the bar
 * codes, so later steps need only the sheet and a label size. Columns and rows for that size
 * decide the page count and the placing, and unfit() tells why a size cannot be used. render()
 * asks it before painting, then draws page by page through drawPage() and drawLabel(), which
 * convert the layout's millimetres to device dots.
 */
#include "label_sheet.h"

#include "barcode_symbol.h"
#include "print_text.h"

#include "platform/data_list.h"
#include "platform/error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPagedPaintDevice>
#include <QPainter>

#include <cmath>

namespace quarrin {
namespace {

constexpr double kPaperWidth = 210, kPaperHeight = 297; // A4, millimetres
constexpr double kPadding = 1.5;         // inside a label
constexpr double kLineSpacing = 1.3;     // a line's height over its font's size
constexpr double kMinBarcodeHeight = 7;  // bars and their text, millimetres
constexpr double kMinModule = 0.19;      // narrowest bar a shop's scanner reads reliably
constexpr double kMaxModule = 0.45;      // wider bars only make a code longer
constexpr int kNamedInMessage = 10;

double mmOfPoints(double points)
{
    return points * 25.4 / 72.0;
}

// Any other text, a missing "align" included, gives left instead of an error.
Align alignOf(const QString &text)
{
    if (text == QLatin1String("center"))
        return Align::Center;
    if (text == QLatin1String("right"))
        return Align::Right;
    return Align::Left;
}

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

} // namespace

// The texts stand in the order of the template's lines, one for each, since drawLabel() pairs the
// two by index. A label kept in the sheet has its symbol set.
struct LabelSheet::Label {
    QStringList lines;
    std::shared_ptr<BarcodeSymbol> symbol;
};

LabelTemplate LabelTemplate::parse(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (!doc.isObject())
        throw plat::Error(QString::fromUtf8("标签模板有误：%1").arg(error.errorString()));
    const QJsonObject o = doc.object();
    LabelTemplate t;
    t.title = o.value(key("title")).toString();
    t.item = o.value(key("item")).toString();
    // A missing "lines" reads as an empty array, so a label with only a bar code is accepted.
    for (const QJsonValue &v : o.value(key("lines")).toArray()) {
        const QJsonObject line = v.toObject();
        LabelLine l;
        l.field = line.value(key("field")).toString();
        l.caption = line.value(key("caption")).toString();
        // Sizes outside 5 to 36 points are pulled to the nearer limit, so 50 becomes 36; a missing
        // size gives 9.
        l.pointSize = qBound(5.0, line.value(key("size")).toDouble(9), 36.0);
        l.bold = line.value(key("bold")).toBool();
        l.align = alignOf(line.value(key("align")).toString());
        if (l.field.isEmpty() && l.caption.isEmpty())
            throw plat::Error(QString::fromUtf8("标签模板有误：一行既没有字段也没有文字"));
        t.lines << l;
    }
    const QJsonObject barcode = o.value(key("barcode")).toObject();
    t.barcodeField = barcode.value(key("field")).toString();
    if (t.barcodeField.isEmpty())
        throw plat::Error(QString::fromUtf8("标签模板有误：没有条码字段"));
    t.barcodeKind = barcode.value(key("kind")).toString(key("code128"));
    t.barcodeText = barcode.value(key("text")).toBool(true);
    for (const QJsonValue &v : o.value(key("name")).toArray())
        t.nameFields << v.toString();
    return t;
}

QVector<LabelSize> LabelSize::presets()
{
    // Names made at run time, as everything the library hands out.
    const auto sheet = [](const char *name, double w, double h, double gapX, double gapY) {
        LabelSize s;
        s.name = QString::fromUtf8(name);
        s.width = w;
        s.height = h;
        s.gapX = gapX;
        s.gapY = gapY;
        s.margin = 0; // label sheets are cut to the paper's edge
        return s;
    };
    const auto plain = [](const char *name, double w, double h) {
        LabelSize s = customSize(w, h);
        s.name = QString::fromUtf8(name);
        s.custom = false;
        return s;
    };
    LabelSize custom = customSize(60, 40);
    custom.name = QString::fromUtf8("自定义");
    // The counts in the names must agree with columns() and rows(): for 63.5×38.1, (210 + 2.5) /
    // 66 gives 3 columns and 297 / 38.1 gives 7 rows, so 21 labels.
    return {sheet("70×37 毫米（A4不干胶，每页24张）", 70, 37, 0, 0),
            sheet("63.5×38.1 毫米（A4不干胶，每页21张）", 63.5, 38.1, 2.5, 0),
            sheet("105×57 毫米（A4不干胶，每页10张）", 105, 57, 0, 0),
            plain("60×40 毫米", 60, 40),
            plain("50×30 毫米", 50, 30),
            plain("90×50 毫米", 90, 50),
            custom};
}

LabelSize LabelSize::customSize(double width, double height)
{
    LabelSize s;
    s.name = QString::fromUtf8("%1×%2 毫米").arg(width).arg(height);
    s.width = width;
    s.height = height;
    s.custom = true;
    return s;
}

// Each row number gives one label, in the given order, and a repeated number gives a repeated
// label. A number outside the data set raises at once, while bad bar codes are gathered so that
// one message can report them together. An empty list of rows makes a sheet without labels.
LabelSheet::LabelSheet(const LabelTemplate &labels, const plat::DataList &list, const QVector<int> &rows)
    : m_template(labels)
{
    QStringList bad;
    int badCount = 0;
    for (int row : rows) {
        if (row < 0 || row >= list.recordCount())
            throw plat::Error(QString::fromUtf8("标签的数据行%1不存在").arg(row + 1));
        auto label = std::make_shared<Label>();
        for (const LabelLine &line : m_template.lines)
            label->lines << line.caption + (line.field.isEmpty() ? QString() : list.displayText(row, line.field));
        const QString code = list.fieldValue(row, m_template.barcodeField).toString().trimmed();
        try {
            label->symbol = std::make_shared<BarcodeSymbol>(code, SymbologyFor(m_template.barcodeKind, code));
        } catch (const plat::Error &e) {
            // Counting goes on after naming stops: with 12 bad codes, ten are named and the
            // message ends with the total of 12.
            if (++badCount <= kNamedInMessage) {
                QStringList name;
                for (const QString &field : m_template.nameFields)
                    name << list.displayText(row, field);
                bad << m_template.item + name.join(QLatin1Char(' ')).trimmed() + QString::fromUtf8("：") + e.message();
            }
            // Keeps a label without a symbol out of m_labels, as codes(), unfit() and drawLabel()
            // use the symbol without a check.
            continue;
        }
        m_labels << label;
    }
    if (badCount > 0) {
        QString message = QString::fromUtf8("以下%1的条码无法打印，没有打印任何标签：\n")
                              .arg(m_template.item.isEmpty() ? QString::fromUtf8("标签") : m_template.item)
                          + bad.join(QLatin1Char('\n'));
        if (badCount > kNamedInMessage)
            message += QString::fromUtf8("\n……共%1个").arg(badCount);
        throw plat::Error(message);
    }
}

LabelSheet::~LabelSheet() = default;

QStringList LabelSheet::codes() const
{
    QStringList out;
    for (const auto &label : m_labels)
        out << label->symbol->code();
    return out;
}

int LabelSheet::columns(const LabelSize &size) const
{
    // n labels need n widths but only n - 1 gaps, so one gap is added to the usable width before
    // dividing: a 60 mm label gives (210 - 10 + 2) / 62 = 3.26, thus 3 columns. The 1e-6 keeps
    // rounding from losing a column that fits exactly, and qMax() turns a negative result into 0.
    return qMax(0, int(std::floor((kPaperWidth - 2 * size.margin + size.gapX + 1e-6) / (size.width + size.gapX))));
}

int LabelSheet::rows(const LabelSize &size) const
{
    return qMax(0, int(std::floor((kPaperHeight - 2 * size.margin + size.gapY + 1e-6) / (size.height + size.gapY))));
}

int LabelSheet::pageCount(const LabelSize &size) const
{
    // Rounds up, so 25 labels at 24 a page take 2 pages. A size of which none fits gives 0 instead
    // of a division by zero.
    const int each = perPage(size);
    return each > 0 ? (labelCount() + each - 1) / each : 0;
}

double LabelSheet::textHeight() const
{
    // Must add up the same line heights that drawLabel() steps by, or unfit() would judge a layout
    // other than the printed one. Lines of 12 and 9 points take 5.50 + 4.13 = 9.63 mm.
    double height = 0;
    for (const LabelLine &line : m_template.lines)
        height += mmOfPoints(line.pointSize) * kLineSpacing;
    return height;
}

QString LabelSheet::unfit(const LabelSize &size) const
{
    if (size.width < LabelSize::kMinWidth || size.height < LabelSize::kMinHeight || size.width > LabelSize::kMaxWidth
        || size.height > LabelSize::kMaxHeight)
        return QString::fromUtf8("标签尺寸应在%1×%2到%3×%4毫米之间")
            .arg(LabelSize::kMinWidth)
            .arg(LabelSize::kMinHeight)
            .arg(LabelSize::kMaxWidth)
            .arg(LabelSize::kMaxHeight);
    if (perPage(size) == 0)
        return QString::fromUtf8("标签比纸张大");
    // With 9.63 mm of text, a 15 mm label leaves 15 - 3 - 9.63 = 2.37 mm and is refused, while a
    // 40 mm one leaves 27.37 mm.
    if (size.height - 2 * kPadding - textHeight() < kMinBarcodeHeight)
        return QString::fromUtf8("%1毫米高的标签放不下文字和条码，请选更高的标签").arg(size.height);
    const double room = size.width - 2 * kPadding;
    // One code that is too dense rules out the size for the whole sheet, and the first one found
    // is named. A 60 mm label has 57 mm of room, enough for 300 modules of 0.19 mm.
    for (const auto &label : m_labels)
        if (room / label->symbol->modules() < kMinModule)
            return QString::fromUtf8("条码“%1”在%2毫米宽的标签上太密，扫描不可靠，请选更宽的标签")
                .arg(label->symbol->code())
                .arg(size.width);
    return QString();
}

QPageLayout LabelSheet::pageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void LabelSheet::drawPage(QPainter &painter, const LabelSize &size, int page, bool border) const
{
    const QPaintDevice *device = painter.device();
    const double dotsX = device->logicalDpiX() / 25.4, dotsY = device->logicalDpiY() / 25.4;
    const int cols = columns(size), rowCount = rows(size);
    if (cols == 0 || rowCount == 0)
        return;
    // The grid centred on the paper.
    const double left = (kPaperWidth - (cols * size.width + (cols - 1) * size.gapX)) / 2;
    // Six rows of 40 mm with 2 mm gaps span 250 mm, which leaves 23.5 mm at the top; three columns
    // of 60 mm span 184 mm and leave 13 mm on the left.
    const double top = (kPaperHeight - (rowCount * size.height + (rowCount - 1) * size.gapY)) / 2;
    // At 24 labels a page, page 1 starts with label 24. The loop also ends at labelCount(), so the
    // last page may be partly filled.
    const int first = page * cols * rowCount;
    for (int i = 0; i < cols * rowCount && first + i < labelCount(); ++i) {
        const double x = left + (i % cols) * (size.width + size.gapX);
        const double y = top + (i / cols) * (size.height + size.gapY);
        const QRectF box(x * dotsX, y * dotsY, size.width * dotsX, size.height * dotsY);
        if (border) {
            painter.save();
            painter.setPen(QPen(Qt::gray, 0, Qt::DashLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(box);
            painter.restore();
        }
        drawLabel(painter, *m_labels.at(first + i), box);
    }
}

void LabelSheet::drawLabel(QPainter &painter, const Label &label, const QRectF &box) const
{
    const QPaintDevice *device = painter.device();
    const double dotsX = device->logicalDpiX() / 25.4, dotsY = device->logicalDpiY() / 25.4;
    const QRectF inner = box.adjusted(kPadding * dotsX, kPadding * dotsY, -kPadding * dotsX, -kPadding * dotsY);
    double y = inner.top();
    painter.save();
    painter.setPen(Qt::black);
    for (int i = 0; i < m_template.lines.size(); ++i) {
        const LabelLine &line = m_template.lines.at(i);
        const double height = mmOfPoints(line.pointSize) * kLineSpacing * dotsY;
        // The row keeps the height of the template's size even when the font is shrunk to the
        // width, so a long text does not move the lines or the bar code below it.
        const FittedText fitted = fitText(reportFont(line.pointSize, line.bold), device, label.lines.at(i), inner.width());
        painter.setFont(fitted.font);
        painter.drawText(QRectF(inner.left(), y, inner.width(), height), int(qtAlignment(line.align)), fitted.text);
        y += height;
    }
    // Restored before the bar code is drawn, so that the last line's font and pen do not carry
    // over to the symbol.
    painter.restore();
    const QRectF bars(inner.left(), y + 0.5 * dotsY, inner.width(), inner.bottom() - y - 0.5 * dotsY);
    label.symbol->draw(painter, bars, kMaxModule * dotsX, m_template.barcodeText);
}

void LabelSheet::render(QPagedPaintDevice *device, const LabelSize &size, bool border) const
{
    // Asked before the painter begins, so a size that does not fit leaves the device untouched.
    const QString why = unfit(size);
    if (!why.isEmpty())
        throw plat::Error(why);
    QPainter painter;
    if (!painter.begin(device))
        throw plat::Error(QString::fromUtf8("无法在打印设备上绘制标签"));
    const int pages = pageCount(size);
    for (int page = 0; page < pages; ++page) {
        // A page is started only between two pages; one more after the last would come out blank.
        if (page > 0 && !device->newPage())
            throw plat::Error(QString::fromUtf8("无法开始新的一页"));
        drawPage(painter, size, page, border);
    }
    painter.end();
}

} // namespace quarrin
