#pragma once
// Labels and price tags: one label per chosen row of a data set, several to an A4 page, each
// with lines of text and a bar code (barcode_symbol.h), drawn onto any paged paint device
// (a printer, the print preview, a PDF writer) or an image.
//
// A label template (UTF-8 JSON) says what a label shows:
//   { "format": 1, "title": "货架标签", "item": "货架",
//     "lines": [ { "field": "ShelfName", "caption": "", "size": 12, "bold": true,
//                  "align": "left" | "center" | "right" }, ... ],
//     "barcode": { "field": "ShelfCode", "kind": "code128" | "ean13|code128", "text": true },
//     "name": [ "ShelfCode", "ShelfName" ] }
// Each line is its caption followed by the field's text as the data set shows it (prices in
// their display format); "size" is in points. "name" lists the fields that name a label in a
// message, "item" what a label stands for ("货架", "商品").
//
// Every label's bar code is made when the sheet is made: a code that cannot be drawn (empty,
// a character the symbology cannot carry, a wrong check digit) raises plat::Error naming each
// such label, and nothing is printed. Whether the labels fit a label size (room for the text
// and a bar code whose narrowest bar stays printable) is asked per size (unfit()).

#include "report_template.h"

#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

class QPagedPaintDevice;
class QPainter;
class QPaintDevice;

namespace plat {
class DataList;
}

namespace quarrin {

class BarcodeSymbol;

struct LabelLine {
    QString field;
    QString caption;
    double pointSize = 9;
    bool bold = false;
    Align align = Align::Left;
};

struct LabelTemplate {
    QString title;
    QString item;
    QVector<LabelLine> lines;
    QString barcodeField;
    QString barcodeKind = QString::fromLatin1("code128");
    bool barcodeText = true;
    QStringList nameFields;

    // Raises plat::Error for text that is not a label template.
    static LabelTemplate parse(const QByteArray &json);
};

// A label size on an A4 sheet: the labels stand in a grid of as many columns and rows as fit
// within the margin, `gapX` and `gapY` apart, the grid centred on the page.
struct LabelSize {
    QString name;
    double width = 60, height = 40; // millimetres
    double gapX = 2, gapY = 2, margin = 5;
    bool custom = false;

    static constexpr double kMinWidth = 25, kMinHeight = 15, kMaxWidth = 200, kMaxHeight = 287;
    // The sizes offered: label sheets of A4 and sizes cut from plain paper, then "自定义".
    static QVector<LabelSize> presets();
    // The size with this width and height, custom (gaps and margin of plain paper).
    static LabelSize customSize(double width, double height);
};

class LabelSheet {
public:
    // Reads the rows' values from `list` (which must outlive the sheet only while it is made)
    // and makes every bar code; raises as described above.
    LabelSheet(const LabelTemplate &labels, const plat::DataList &list, const QVector<int> &rows);
    ~LabelSheet();
    LabelSheet(const LabelSheet &) = delete;
    LabelSheet &operator=(const LabelSheet &) = delete;

    const LabelTemplate &labelTemplate() const { return m_template; }
    int labelCount() const { return int(m_labels.size()); }
    // The codes of the labels' bar codes, in order.
    QStringList codes() const;

    int columns(const LabelSize &size) const;
    int rows(const LabelSize &size) const;
    int perPage(const LabelSize &size) const { return columns(size) * rows(size); }
    int pageCount(const LabelSize &size) const;
    // Why labels of this size cannot be printed; empty when they can.
    QString unfit(const LabelSize &size) const;

    // A4 portrait without margins: the labels are placed on the paper itself.
    static QPageLayout pageLayout();
    // Draws page `page` (from 0) onto the painter's device, whose top left corner is the
    // paper's; `border` draws each label's outline (for cutting plain paper).
    void drawPage(QPainter &painter, const LabelSize &size, int page, bool border) const;
    // Every page; raises when the labels do not fit the size or the device cannot be painted on.
    void render(QPagedPaintDevice *device, const LabelSize &size, bool border) const;

private:
    struct Label;
    void drawLabel(QPainter &painter, const Label &label, const QRectF &box) const;
    double textHeight() const; // millimetres the lines take

    LabelTemplate m_template;
    QVector<std::shared_ptr<Label>> m_labels;
};

} // namespace quarrin
