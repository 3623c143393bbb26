/*
 * Turns a template and two data sets into pages of positioned text and paints them on a paged
 * device. Layout comes first and works purely in points, measured from the top left of the
 * printable area; it yields a list of items per page, each with a kind, a rectangle and a text.
 * Painting then only scales those rectangles to the device's dots and draws them. The check for
 * shortened texts runs over the same layout with the same fonts, so it needs no drawing. Data sets
 * are read during layout, so each call shows their state at that moment.
 */
#include "report_renderer.h"

#include "print_text.h"

#include "platform/data_list.h"
#include "platform/error.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

#include <cmath>

namespace quarrin {
namespace {

// A point is 1/72 inch and an inch 25.4 mm, so a 20 mm column is about 56.7 points wide.
constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr double kMarginMm = 15;
constexpr double kCellPadding = 2; // points on each side of a cell's text

// True for an open data set even with no records, so callers still check currentRow or recordCount
// before reading a value.
bool hasRows(const plat::DataList *list)
{
    return list && list->isOpen();
}

ReportItem item(ReportItem::Kind kind, const QRectF &rect, const QString &text, Align align = Align::Left)
{
    return ReportItem{kind, rect, text, align};
}

} // namespace

// Keeps the order in which the items were laid out; a kind that does not occur gives an empty
// list.
QStringList ReportPage::texts(ReportItem::Kind kind) const
{
    QStringList out;
    for (const ReportItem &i : items)
        if (i.kind == kind)
            out << i.text;
    return out;
}

// The data sets are kept as pointers, not copied, and must outlive the renderer.
ReportRenderer::ReportRenderer(ReportTemplate report, const plat::DataList *first, const plat::DataList *second,
                               QString subtitle, QDate printDate)
    : m_template(std::move(report)), m_first(first), m_second(second), m_subtitle(std::move(subtitle)),
      m_printDate(printDate)
{
}

// A null or closed data set is not checked, since layout reads no value from it. Otherwise the
// first missing field raises the error.
void ReportRenderer::checkFields() const
{
    if (hasRows(m_first)) {
        for (const HeaderField &h : m_template.header)
            if (!m_first->hasField(h.field))
                throw plat::Error(QStringLiteral("报表模板的表头字段 %1 在第一个数据集中不存在").arg(h.field));
    }
    if (hasRows(m_second)) {
        for (const Column &c : m_template.columns)
            if (!m_second->hasField(c.field))
                throw plat::Error(QStringLiteral("报表模板的表格列 %1 在第二个数据集中不存在").arg(c.field));
    }
}

// The renderer draws to the layout of the device it is given, so a caller sets this on the device
// before rendering.
QPageLayout ReportRenderer::pageLayout(const ReportTemplate &report)
{
    return QPageLayout(QPageSize(QPageSize::A4), report.orientation,
                       QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter);
}

// Works from top to bottom: the page header, the column widths, the rows per page, the pages
// themselves, then the footer and page numbers. The last two need the finished pages.
ReportLayout ReportRenderer::layout(const QPageLayout &page) const
{
    checkFields();
    ReportLayout out;
    out.printable = page.paintRect(QPageLayout::Point).size();
    const double width = out.printable.width();
    const double height = out.printable.height();
    const double fontSize = m_template.fontSize;
    // All vertical measures follow the font size: at 10 points a row is 18 points high and the
    // title 26.
    const double rowHeight = fontSize * 1.8;
    out.rowHeight = rowHeight;

    // The page header, the same on every page.
    QVector<ReportItem> head;
    double y = 0;
    if (!m_template.title.isEmpty()) {
        const double titleHeight = fontSize * 2.6;
        head << item(ReportItem::Kind::Title, QRectF(0, y, width, titleHeight), m_template.title, Align::Center);
        y += titleHeight;
    }
    if (!m_subtitle.isEmpty()) {
        head << item(ReportItem::Kind::Subtitle, QRectF(0, y, width, rowHeight), m_subtitle, Align::Center);
        y += rowHeight;
    }
    if (!m_template.header.isEmpty()) {
        const int perLine = m_template.orientation == QPageLayout::Landscape ? 4 : 3;
        const double cellWidth = width / perLine;
        // With no current row the captions are still printed, each with an empty value.
        const int current = hasRows(m_first) ? m_first->currentRow() : -1;
        for (int i = 0; i < m_template.header.size(); ++i) {
            const HeaderField &h = m_template.header.at(i);
            const QString value = current >= 0 ? m_first->displayText(current, h.field) : QString();
            head << item(ReportItem::Kind::HeaderField,
                         QRectF((i % perLine) * cellWidth, y + (i / perLine) * rowHeight, cellWidth, rowHeight),
                         h.caption + QStringLiteral("：") + value);
        }
        // Rounds up to whole lines: seven fields at three per line give (7 + 2) / 3 = 3 lines.
        y += ((m_template.header.size() + perLine - 1) / perLine) * rowHeight;
    }
    if (y > 0)
        y += rowHeight / 2;
    const double tableTop = y;
    const double bottom = height - rowHeight; // the page number's line

    // Columns in their widths, narrowed together when they are wider than the paper.
    const bool hasTable = !m_template.columns.isEmpty();
    QVector<double> left, columnWidth;
    double total = 0;
    for (const Column &c : m_template.columns)
        total += c.widthMm * kPointsPerMm;
    // Columns adding up to 360 mm on 180 mm of printable width are all halved; a narrower table
    // keeps its widths and is not stretched.
    const double scale = total > width ? width / total : 1.0;
    double x = 0;
    for (const Column &c : m_template.columns) {
        left << x;
        columnWidth << c.widthMm * kPointsPerMm * scale;
        x += columnWidth.last();
    }

    // The footer reports this count even when the template has no columns and so prints no rows.
    const int dataRows = hasRows(m_second) ? m_second->recordCount() : 0;
    const int tableRows = hasTable ? dataRows : 0;
    const double titleRow = hasTable ? rowHeight : 0;
    // With 639 points free and rows of 18, 35 rows fit. The tiny addition keeps an exact fit from
    // losing a row to floating-point rounding. At least 1 is needed, or the page loop below would
    // never advance.
    out.rowsPerPage = qMax(1, int(std::floor((bottom - tableTop - titleRow) / rowHeight + 1e-9)));

    // Reads m_second only inside the row loop, so a call with count 0 works without a data set.
    auto tablePage = [&](int firstRow, int count) {
        ReportPage p;
        p.firstRow = firstRow;
        p.rowCount = count;
        p.items = head;
        for (int c = 0; c < m_template.columns.size(); ++c) {
            const Column &column = m_template.columns.at(c);
            p.items << item(ReportItem::Kind::ColumnTitle, QRectF(left.at(c), tableTop, columnWidth.at(c), rowHeight),
                            column.title, Align::Center);
        }
        for (int r = 0; r < count; ++r) {
            const double rowTop = tableTop + titleRow + r * rowHeight;
            for (int c = 0; c < m_template.columns.size(); ++c) {
                const Column &column = m_template.columns.at(c);
                p.items << item(ReportItem::Kind::Cell, QRectF(left.at(c), rowTop, columnWidth.at(c), rowHeight),
                                m_second->displayText(firstRow + r, column.field), column.align);
            }
        }
        return p;
    };

    // At 35 rows per page, 80 records give pages starting at 0, 35 and 70, the last with 10 rows.
    for (int firstRow = 0; firstRow < tableRows; firstRow += out.rowsPerPage)
        out.pages << tablePage(firstRow, qMin(out.rowsPerPage, tableRows - firstRow));
    // A report without rows still gets one page, with its header and column titles.
    if (out.pages.isEmpty())
        out.pages << tablePage(0, 0);

    if (m_template.showFooter) {
        const QString text = QStringLiteral("共 %1 条记录    打印日期：%2")
                                 .arg(dataRows)
                                 .arg(m_printDate.toString(QStringLiteral("yyyy-MM-dd")));
        ReportPage *last = &out.pages.last();
        double footerTop = tableTop + titleRow + last->rowCount * rowHeight;
        // A full last page has no free row for the footer, so it moves to a page of its own, with
        // the page header but no column titles. At 35 rows per page this happens with 70 records,
        // not with 80.
        if (last->rowCount >= out.rowsPerPage && tableRows > 0) {
            ReportPage own;
            own.firstRow = tableRows;
            own.items = head;
            out.pages << own;
            // Appending may move the vector's elements, so the earlier pointer must be fetched
            // again.
            last = &out.pages.last();
            footerTop = tableTop;
        }
        last->items << item(ReportItem::Kind::Footer, QRectF(0, footerTop, width, rowHeight), text);
    }

    // Numbered last, so that the total includes a page added for the footer.
    const int pageCount = int(out.pages.size());
    for (int i = 0; i < pageCount; ++i)
        out.pages[i].items << item(ReportItem::Kind::PageNumber, QRectF(0, bottom, width, rowHeight),
                                   QStringLiteral("第 %1 页 / 共 %2 页").arg(i + 1).arg(pageCount), Align::Center);
    return out;
}

// Layout runs before the painter starts, so a missing field raises its error before anything is
// sent to the device.
void ReportRenderer::render(QPagedPaintDevice *device) const
{
    const ReportLayout laidOut = layout(device->pageLayout());
    QPainter painter;
    if (!painter.begin(device))
        throw plat::Error(QStringLiteral("报表无法输出：打印设备不能使用"));
    // Items are in points; the device counts in its own dots.
    const double sx = device->logicalDpiX() / 72.0;
    const double sy = device->logicalDpiY() / 72.0;
    auto toDevice = [sx, sy](const QRectF &r) {
        return QRectF(r.x() * sx, r.y() * sy, r.width() * sx, r.height() * sy);
    };
    const double fontSize = m_template.fontSize;
    const QFont titleFont = reportFont(fontSize * 1.6, true);
    const QFont textFont = reportFont(fontSize);
    const QFont columnFont = reportFont(fontSize, true);
    const QPen rule(Qt::black, 0.5 * sx);

    for (int i = 0; i < laidOut.pages.size(); ++i) {
        // Starting the painter already opens the first page, so only later pages are requested.
        if (i > 0 && !device->newPage()) {
            painter.end();
            throw plat::Error(QStringLiteral("报表无法输出：不能开始新的一页"));
        }
        for (const ReportItem &it : laidOut.pages.at(i).items) {
            const QRectF box = toDevice(it.rect);
            const QFont &font = it.kind == ReportItem::Kind::Title        ? titleFont
                                : it.kind == ReportItem::Kind::ColumnTitle ? columnFont
                                                                           : textFont;
            // Background, frame and text are drawn in this order because each covers what lies
            // beneath it.
            if (it.kind == ReportItem::Kind::ColumnTitle)
                painter.fillRect(box, QColor(230, 230, 230));
            if (it.kind == ReportItem::Kind::ColumnTitle || it.kind == ReportItem::Kind::Cell) {
                painter.setPen(rule);
                painter.drawRect(box);
            }
            const QRectF textBox = box.adjusted(kCellPadding * sx, 0, -kCellPadding * sx, 0);
            // The fitted result brings its own font and text, and both must be used together in
            // the drawing below.
            const FittedText fitted = fitText(font, device, it.text, textBox.width());
            painter.setFont(fitted.font);
            painter.setPen(Qt::black);
            painter.drawText(textBox, int(qtAlignment(it.align)) | Qt::TextSingleLine, fitted.text);
        }
    }
    painter.end();
}

// Lists each text that fitText had to cut, once, in order of first appearance; an empty list means
// every text fits. Fonts and padding must stay the same as in render, or the answer would not
// match the printed page.
QStringList ReportRenderer::cutTexts(QPagedPaintDevice *device) const
{
    const ReportLayout laidOut = layout(device->pageLayout());
    const double sx = device->logicalDpiX() / 72.0;
    const double fontSize = m_template.fontSize;
    const QFont titleFont = reportFont(fontSize * 1.6, true);
    const QFont textFont = reportFont(fontSize);
    const QFont columnFont = reportFont(fontSize, true);
    QStringList cut;
    for (const ReportPage &page : laidOut.pages) {
        for (const ReportItem &it : page.items) {
            const QFont &font = it.kind == ReportItem::Kind::Title        ? titleFont
                                : it.kind == ReportItem::Kind::ColumnTitle ? columnFont
                                                                           : textFont;
            // The same width as the text box in render: a cell of 100 points leaves 96 for its
            // text.
            const double width = (it.rect.width() - 2 * kCellPadding) * sx;
            if (fitText(font, device, it.text, width).cut && !cut.contains(it.text))
                cut << it.text;
        }
    }
    return cut;
}

} // namespace quarrin
