#include "glyph_line.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintDevice>
#include <QPainter>
#include <QRect>
#include <QTextLayout>
#include <QVarLengthArray>

namespace plat {
namespace {

constexpr char16_t kEllipsis = 0x2026;

// Characters that are one glyph each whatever stands beside them: Latin without combining
// marks, punctuation, symbols, kana, Han and the full-width forms. Format characters (soft
// hyphen, joiners, direction marks) and combining marks are not among them.
bool drawnAlone(char16_t u)
{
    struct Range {
        char16_t first, last;
    };
    static constexpr Range ranges[] = {
        {0x0020, 0x007e}, {0x00a0, 0x00ac}, {0x00ae, 0x024f}, {0x2010, 0x2027}, {0x2030, 0x205e},
        {0x20a0, 0x20bf}, {0x2100, 0x21ff}, {0x2460, 0x24ff}, {0x2500, 0x25ff}, {0x3000, 0x3029},
        {0x3030, 0x303f}, {0x3041, 0x3096}, {0x30a0, 0x30ff}, {0x3200, 0x33ff}, {0x3400, 0x4dbf},
        {0x4e00, 0x9fff}, {0xf900, 0xfaff}, {0xff01, 0xff60}, {0xffe0, 0xffe6},
    };
    for (const Range &r : ranges) {
        if (u < r.first)
            return false;
        if (u <= r.last)
            return true;
    }
    return false;
}

} // namespace

void GlyphLine::setFont(const QFont &font, const QPaintDevice *device)
{
    const int dpiX = device ? device->logicalDpiX() : 0;
    const int dpiY = device ? device->logicalDpiY() : 0;
    if (dpiX == m_dpiX && dpiY == m_dpiY && font == m_font)
        return;
    m_font = font;
    m_dpiX = dpiX;
    m_dpiY = dpiY;
    m_deviceFont = device ? QFont(font, device) : font;
    m_plainFont = font.letterSpacing() == 0 && font.wordSpacing() == 0 && font.capitalization() == QFont::MixedCase
                  && !font.underline() && !font.strikeOut() && !font.overline();
    const QFontMetricsF metrics(m_deviceFont);
    m_ascent = metrics.ascent();
    m_descent = metrics.descent();
    m_ascii.fill(Glyph());
    m_other.clear();
    m_fonts.clear();
}

GlyphLine::Glyph GlyphLine::lookUp(QChar c)
{
    Glyph glyph;
    glyph.known = true;
    if (!drawnAlone(c.unicode()))
        return glyph;
    // The character laid out alone: the glyph and the font (the fallback's for a character
    // the font lacks) that a layout of any text takes for it.
    QTextLayout layout(QString(c), m_deviceFont);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    glyph.advance = QFontMetricsF(m_deviceFont).horizontalAdvance(QString(c));
    if (runs.isEmpty()) {
        glyph.plain = c.isSpace(); // nothing to draw, only its advance
        return glyph;
    }
    if (runs.size() != 1 || runs.first().glyphIndexes().size() != 1)
        return glyph;
    const QRawFont font = runs.first().rawFont();
    qsizetype slot = m_fonts.indexOf(font);
    if (slot < 0) {
        if (m_fonts.size() >= 64)
            return glyph;
        m_fonts.append(font);
        slot = m_fonts.size() - 1;
    }
    glyph.index = runs.first().glyphIndexes().first();
    glyph.font = qint16(slot);
    glyph.plain = true;
    return glyph;
}

const GlyphLine::Glyph &GlyphLine::glyphOf(QChar c)
{
    const char16_t u = c.unicode();
    if (u < m_ascii.size()) {
        Glyph &glyph = m_ascii[u];
        if (!glyph.known)
            glyph = lookUp(c);
        return glyph;
    }
    auto it = m_other.constFind(u);
    if (it == m_other.constEnd())
        it = m_other.insert(u, lookUp(c));
    return *it;
}

bool GlyphLine::isPlain(const QFont &font, const QPaintDevice *device, const QString &text)
{
    setFont(font, device);
    if (!m_plainFont)
        return false;
    for (const QChar c : text)
        if (!glyphOf(c).plain)
            return false;
    return true;
}

qreal GlyphLine::width(const QString &text)
{
    qreal width = 0;
    for (const QChar c : text)
        width += glyphOf(c).advance;
    return width;
}

QString GlyphLine::elidedRight(const QString &text, qreal room)
{
    if (width(text) <= room)
        return text;
    const QChar ellipsis(kEllipsis);
    qreal used = glyphOf(ellipsis).advance;
    qsizetype kept = 0;
    for (; kept < text.size(); ++kept) {
        const qreal advance = glyphOf(text.at(kept)).advance;
        if (used + advance > room)
            break;
        used += advance;
    }
    return text.left(kept) + ellipsis;
}

void GlyphLine::draw(QPainter *painter, const QRect &rect, int alignment, const QString &text)
{
    const qreal shown = width(text);
    qreal x = rect.left();
    if (alignment & Qt::AlignRight)
        x = rect.right() + 1 - shown;
    else if (alignment & Qt::AlignHCenter)
        x = rect.left() + (rect.width() - shown) / 2;
    qreal baseline = rect.top() + (rect.height() - (m_ascent + m_descent)) / 2 + m_ascent;
    if (alignment & Qt::AlignTop)
        baseline = rect.top() + m_ascent;
    else if (alignment & Qt::AlignBottom)
        baseline = rect.bottom() + 1 - m_descent;
    const QPointF origin(x, qRound(baseline));

    // The glyphs go in runs, one a font.
    QVarLengthArray<quint32, 64> indexes;
    QVarLengthArray<QPointF, 64> positions;
    int font = -1;
    const auto flush = [&] {
        if (indexes.isEmpty())
            return;
        QGlyphRun run;
        run.setRawFont(m_fonts.at(font));
        run.setRawData(indexes.constData(), positions.constData(), int(indexes.size()));
        painter->drawGlyphRun(origin, run);
        indexes.clear();
        positions.clear();
    };
    qreal pen = 0;
    for (const QChar c : text) {
        const Glyph &glyph = glyphOf(c);
        if (glyph.font >= 0) {
            if (glyph.font != font) {
                flush();
                font = glyph.font;
            }
            indexes.append(glyph.index);
            positions.append(QPointF(pen, 0));
        }
        pen += glyph.advance;
    }
    flush();
}

} // namespace plat
