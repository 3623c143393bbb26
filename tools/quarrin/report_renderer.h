#pragma once
// Lays a report out on pages and draws it onto any paged paint device (a printer, the print
// preview, a PDF writer).
//
// Each page has the page header (title, the subtitle when there is one, the header fields of
// the first data set's current row), the table (column titles, then one line per row of the
// second data set, as DataList::displayText shows it), and at the bottom "第 n 页 / 共 m 页".
// The column titles repeat on every page. After the last row comes the footer line with the
// row count and the print date; when the last page has no room for it, it gets a page of its
// own.
//
// The layout is data: layout() gives every item of every page with its text and its place in
// points (1/72 inch) from the top left corner of the page's printable area; render() only
// draws those items. A text wider than its cell is drawn smaller, down to 70 % of the size,
// so that codes stay whole; only a text that does not fit even so is cut, with an ellipsis.

#include "report_template.h"

#include <QDate>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

class QPagedPaintDevice;

namespace plat {
class DataList;
}

namespace quarrin {

struct ReportItem {
    enum class Kind { Title, Subtitle, HeaderField, ColumnTitle, Cell, Footer, PageNumber };
    Kind kind = Kind::Cell;
    QRectF rect; // points
    QString text;
    Align align = Align::Left;
};

struct ReportPage {
    int firstRow = 0; // rows of the second data set on this page
    int rowCount = 0;
    QVector<ReportItem> items;

    // The texts of the page's items of one kind, in order.
    QStringList texts(ReportItem::Kind kind) const;
};

struct ReportLayout {
    QSizeF printable; // points
    double rowHeight = 0;
    int rowsPerPage = 0;
    QVector<ReportPage> pages;
};

class ReportRenderer {
public:
    // Reads the data sets while laying out and drawing; they must outlive the renderer. A null
    // or closed data set has no rows and no values.
    ReportRenderer(ReportTemplate report, const plat::DataList *first, const plat::DataList *second,
                   QString subtitle = QString(), QDate printDate = QDate::currentDate());

    const ReportTemplate &reportTemplate() const { return m_template; }

    // Raises when the template names a field that its open data set does not have.
    void checkFields() const;

    // A4 in the template's orientation with margins of 15 mm.
    static QPageLayout pageLayout(const ReportTemplate &report);

    ReportLayout layout(const QPageLayout &page) const;
    // Lays out for the device's page layout and draws every page; raises when the device
    // cannot be painted on.
    void render(QPagedPaintDevice *device) const;
    // The texts that render() would cut on this device, each once (none when all fit).
    QStringList cutTexts(QPagedPaintDevice *device) const;

private:
    ReportTemplate m_template;
    const plat::DataList *m_first;
    const plat::DataList *m_second;
    QString m_subtitle;
    QDate m_printDate;
};

} // namespace quarrin
