/*
 * Takes display formats such as ",0.00" apart and rebuilds them for spreadsheets, and estimates
 * how wide a text is. FormatDecimals and SpreadsheetNumberFormat both work from partsOf, so they
 * agree on which texts count as a format. Nothing here keeps state between calls.
 */
#include "table_writer.h"

namespace vorbel {
namespace {

bool isPlaceholder(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('#');
}

// `valid` stays false when the format holds no placeholder, comma or point; the other members are
// then empty.
struct FormatParts {
    QString prefix, suffix;
    bool grouped = false;
    QString decimals; // the placeholders after the point
    bool valid = false;
};

// The parts of a display format: literal text, the whole part, the placeholders after ".".
FormatParts partsOf(const QString &format)
{
    FormatParts p;
    // The span from the first to the last format character is the number; what lies outside is
    // literal. "¥,0.00元" gives first 1 and last 5, so prefix "¥", suffix "元", grouped, decimals
    // "00".
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (isPlaceholder(c) || c == QLatin1Char(',') || c == QLatin1Char('.')) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return p;
    p.valid = true;
    p.prefix = format.left(first);
    p.suffix = format.mid(last + 1);
    const QString body = format.mid(first, last - first + 1);
    const qsizetype point = body.indexOf(QLatin1Char('.'));
    // A comma counts as grouping just before the point; without a point the whole body is
    // searched.
    p.grouped = body.left(point < 0 ? body.size() : point).contains(QLatin1Char(','));
    if (point >= 0)
        for (const QChar c : body.mid(point + 1))
            if (isPlaceholder(c))
                p.decimals += c;
    return p;
}

// Quotes keep letters of the literal from being read as format codes. An empty text stays empty,
// so no bare pair of quotes enters the format.
QString quotedLiteral(const QString &text)
{
    if (text.isEmpty())
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

} // namespace

int FormatDecimals(const QString &displayFormat)
{
    const FormatParts p = partsOf(displayFormat);
    return p.valid ? int(p.decimals.size()) : -1;
}

QString SpreadsheetNumberFormat(const QString &displayFormat)
{
    const FormatParts p = partsOf(displayFormat);
    if (!p.valid)
        return QString();
    // The whole part is normalised to one of two forms, while the decimals are kept as written:
    // ",#.0#" becomes "#,##0.0#".
    QString out = quotedLiteral(p.prefix) + (p.grouped ? QStringLiteral("#,##0") : QStringLiteral("0"));
    if (!p.decimals.isEmpty())
        out += QLatin1Char('.') + p.decimals;
    return out + quotedLiteral(p.suffix);
}

int DisplayWidth(const QString &text)
{
    int width = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // A surrogate pair is one character: its high half counts two below and its low half
        // nothing. "商品A1" takes 2+2+1+1 = 6.
        if (c.isLowSurrogate())
            continue;
        // East Asian wide and full-width forms.
        const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) || (u >= 0xAC00 && u <= 0xD7A3)
                          || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60)
                          || (u >= 0xFFE0 && u <= 0xFFE6) || c.isHighSurrogate();
        width += wide ? 2 : 1;
    }
    return width;
}

} // namespace vorbel
