/*
 * Supplies the printing font and the alignment flags, and fits a text to a width by measuring it
 * for the target device, shrinking the font first and cutting the text only when that is not
 * enough.
 */
#include "print_text.h"

#include <QFontMetricsF>

namespace quarrin {
namespace {
constexpr double kSmallestScale = 0.7;
}

QFont reportFont(double pointSize, bool bold)
{
    QFont font;
    // Made at run time: Qt's font cache outlives this library, which is unloaded after each call.
    font.setFamilies({QString::fromUtf8("宋体"), QString::fromUtf8("SimSun"), QString::fromUtf8("WenQuanYi Zen Hei"),
                      QString::fromUtf8("Noto Sans CJK SC")});
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

Qt::Alignment qtAlignment(Align align)
{
    switch (align) {
    case Align::Center: return Qt::AlignHCenter | Qt::AlignVCenter;
    case Align::Right: return Qt::AlignRight | Qt::AlignVCenter;
    case Align::Left: break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

FittedText fitText(const QFont &font, const QPaintDevice *device, const QString &text, double width)
{
    FittedText out{font, text, false};
    const double natural = QFontMetricsF(font, device).horizontalAdvance(text);
    if (natural <= width || natural <= 0)
        return out;
    const double scale = width / natural;
    // A text of 125 dots in a width of 100 has scale 0.8, so 10 points become 7.84; the 0.98
    // leaves a little room, as text widths do not shrink exactly with the size. At 200 dots the
    // scale is 0.5, so the font stops at 7 points and the end is elided.
    if (scale >= kSmallestScale) {
        out.font.setPointSizeF(font.pointSizeF() * scale * 0.98);
        return out;
    }
    out.font.setPointSizeF(font.pointSizeF() * kSmallestScale);
    out.text = QFontMetricsF(out.font, device).elidedText(text, Qt::ElideRight, width);
    out.cut = out.text != text;
    return out;
}

} // namespace quarrin
