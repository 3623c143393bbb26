/*
 * Encodes a code with libzint once, in the constructor, and keeps the resulting bars and texts
 * measured in modules. The draw method needs only these copies, so one symbol can be painted into
 * boxes of different sizes and resolutions without encoding again. Width and height are scaled
 * separately there, because a scanner reads the widths of the bars and not their height.
 */
#include "barcode_symbol.h"

#include "print_text.h"

#include "platform/ean13.h"
#include "platform/error.h"

#include <QPainter>
#include <QPaintDevice>

#include <zint.h>

#include <memory>

namespace quarrin {
namespace {

// libzint's vector units: two to a module at scale 1.
constexpr double kUnitsPerModule = 2.0;

} // namespace

bool IsValidEan13(const QString &code)
{
    return plat::isValidEan13(code);
}

Symbology SymbologyFor(const QString &kind, const QString &code)
{
    // Whole parts between the "|" signs are compared, so their order does not matter, and a kind
    // without "ean13" ends as Code 128.
    if (kind.split(QLatin1Char('|')).contains(QLatin1String("ean13")) && IsValidEan13(code))
        return Symbology::Ean13;
    return Symbology::Code128;
}

BarcodeSymbol::BarcodeSymbol(const QString &code, Symbology symbology) : m_symbology(symbology), m_code(code)
{
    // Messages are built at run time: the library that raises them is unloaded before the
    // caller reads them.
    if (code.isEmpty())
        throw plat::Error(QString::fromUtf8("没有条码"));
    if (symbology == Symbology::Code128) {
        for (const QChar c : code)
            if (c.unicode() < 32 || c.unicode() > 126)
                throw plat::Error(QString::fromUtf8("条码“%1”中的“%2”不能用Code 128表示").arg(code, QString(c)));
    } else if (!IsValidEan13(code)) {
        throw plat::Error(QString::fromUtf8("条码“%1”不是有效的EAN-13条码").arg(code));
    }
    // The smart pointer frees the symbol on each way out, including the throws below; whatever is
    // kept must therefore be copied out of it.
    const std::unique_ptr<zint_symbol, void (*)(zint_symbol *)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol)
        throw plat::Error(QString::fromUtf8("无法生成条码“%1”").arg(code));
    symbol->symbology = symbology == Symbology::Ean13 ? BARCODE_EANX_CHK : BARCODE_CODE128;
    symbol->input_mode = UNICODE_MODE;
    symbol->output_options |= BARCODE_QUIET_ZONES;
    symbol->show_hrt = 1;
    const QByteArray data = code.toUtf8();
    const int error = ZBarcode_Encode_and_Buffer_Vector(symbol.get(), reinterpret_cast<const unsigned char *>(data.constData()),
                                                        int(data.size()), 0);
    // Codes below ZINT_ERROR are warnings and the symbol is still used, provided that it has a
    // vector image.
    if (error >= ZINT_ERROR || !symbol->vector)
        throw plat::Error(QString::fromUtf8("无法生成条码“%1”：%2").arg(code, QString::fromUtf8(symbol->errtxt)));
    // At scale 1 a vector width of 200 units becomes 100 modules.
    const double unit = kUnitsPerModule * (symbol->scale > 0 ? symbol->scale : 1.0);
    m_width = symbol->vector->width / unit;
    m_height = symbol->vector->height / unit;
    for (const zint_vector_rect *r = symbol->vector->rectangles; r; r = r->next) {
        m_bars.append({r->x / unit, r->y / unit, r->width / unit, r->height / unit});
        // The lowest edge of any bar, which serves as the full height when no text is drawn.
        m_barsHeight = qMax(m_barsHeight, (r->y + r->height) / unit);
    }
    for (const zint_vector_string *s = symbol->vector->strings; s; s = s->next)
        m_texts.append({s->x / unit, s->y / unit, s->fsize / unit, s->halign,
                        QString::fromUtf8(reinterpret_cast<const char *>(s->text), s->length)});
}

void BarcodeSymbol::draw(QPainter &painter, const QRectF &box, double moduleWidth, bool withText) const
{
    // With 100 modules, a box 300 wide and a wish of 4 per module, the module shrinks to 3; with a
    // wish of 2 the symbol is 200 wide and starts 50 from the left edge.
    const double module = qMin(moduleWidth, box.width() / m_width);
    const double left = box.left() + (box.width() - m_width * module) / 2;
    // Vertically: the bars stretch to what the box leaves them under their text.
    const double natural = withText ? m_height : m_barsHeight;
    // With a height of 60 including text and a box of 120 the factor is 2; without text, bars of
    // height 50 get 2.4 and fill the box alone.
    const double vertical = box.height() / natural;
    painter.save();
    painter.setPen(Qt::NoPen);
    // Smoothed edges would blur the borders between bars and gaps.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const Bar &b : m_bars)
        painter.fillRect(QRectF(left + b.x * module, box.top() + b.y * vertical, b.width * module, b.height * vertical), Qt::black);
    if (withText) {
        const QPaintDevice *device = painter.device();
        const double dpi = device ? device->logicalDpiY() : 72;
        painter.setPen(Qt::black);
        for (const Text &t : m_texts) {
            // The smaller of the two scales is used, so a tall narrow box does not make the digits
            // too wide, nor a flat one too high.
            const double pixels = t.size * qMin(module, vertical);
            // Pixels are converted to points: 50 pixels at 300 dpi give 12.
            painter.setFont(reportFont(pixels * 72.0 / dpi));
            const double x = left + t.x * module;
            const double baseline = box.top() + t.baseline * vertical;
            const double width = m_width * module;
            QRectF rect(x - width / 2, baseline - pixels, width, pixels * 1.2);
            int flags = Qt::AlignHCenter | Qt::AlignBottom;
            if (t.align == 1) {
                rect.moveLeft(x);
                flags = Qt::AlignLeft | Qt::AlignBottom;
            } else if (t.align == 2) {
                rect.moveRight(x);
                flags = Qt::AlignRight | Qt::AlignBottom;
            }
            // The rectangle reaches a fifth of the text size below the baseline to leave room for
            // descenders; for 10 pixels it runs from 10 above to 2 below.
            rect.moveBottom(baseline + pixels * 0.2);
            painter.drawText(rect, flags, t.text);
        }
    }
    painter.restore();
}

} // namespace quarrin
