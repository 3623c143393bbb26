/*
 * Measures, shortens and draws single lines of simple text from remembered glyphs, without laying
 * out the whole text each time. isPlain comes first: it selects the cache for the font and device
 * and tells whether each character can be drawn alone. The other methods use the cache selected
 * last, so they must follow it with the same font. Caches are shared between GlyphLine objects
 * through one static list, and glyphs are looked up the first time a character is met.
 */
#include "glyph_line.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintDevice>
#include <QPainter>
#include <QRect>
#include <QTextLayout>
#include <QVarLengthArray>
#include <algorithm>
#include <vector>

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
    // The early exit needs the ranges in ascending order. The soft hyphen 0x00ad lies past 0x00ac
    // and before 0x00ae, so it stops at the third range. Surrogates fall between 0x9fff and
    // 0xf900, so text with characters outside the basic plane is refused.
    for (const Range &r : ranges) {
        if (u < r.first)
            return false;
        if (u <= r.last)
            return true;
    }
    return false;
}

} // namespace

std::shared_ptr<GlyphLine::Cache> GlyphLine::cacheFor(const QFont &font, const QPaintDevice *device)
{
    // The fonts used last, the latest first; a window's grids use one or two.
    static std::vector<std::shared_ptr<Cache>> caches;
    static const bool clearedAtExit = [] {
        // The fonts go while the application and its font database still exist.
        qAddPostRoutine([] { caches.clear(); });
        return true;
    }();
    Q_UNUSED(clearedAtExit);
    constexpr std::size_t kFonts = 8;
    // Resolution is part of the key because the same point size gives other glyph sizes and
    // advances on another device; no device counts as 0.
    const int dpiX = device ? device->logicalDpiX() : 0;
    const int dpiY = device ? device->logicalDpiY() : 0;
    for (auto it = caches.begin(); it != caches.end(); ++it) {
        if ((*it)->dpiX == dpiX && (*it)->dpiY == dpiY && (*it)->font == font) {
            // Moves the hit to the front and keeps the order of the others, so the entry dropped
            // from the back is the one unused longest.
            std::rotate(caches.begin(), it, it + 1);
            return caches.front();
        }
    }
    auto cache = std::make_shared<Cache>();
    cache->font = font;
    cache->deviceFont = device ? QFont(font, device) : font;
    cache->dpiX = dpiX;
    cache->dpiY = dpiY;
    // Adding up single advances and drawing bare glyphs would lose spacing, capitalization and
    // lines under, over or through the text, so fonts with these are refused as a whole.
    cache->plainFont = font.letterSpacing() == 0 && font.wordSpacing() == 0
                       && font.capitalization() == QFont::MixedCase && !font.underline() && !font.strikeOut()
                       && !font.overline();
    const QFontMetricsF metrics(cache->deviceFont);
    cache->ascent = metrics.ascent();
    cache->descent = metrics.descent();
    // Dropping an entry only releases the list's share; a GlyphLine still using that cache keeps
    // it alive.
    if (caches.size() >= kFonts)
        caches.pop_back();
    caches.insert(caches.begin(), cache);
    return cache;
}

void GlyphLine::setFont(const QFont &font, const QPaintDevice *device)
{
    // Spares the search through the list when successive texts use the same font and resolution.
    if (m_cache && (device ? device->logicalDpiX() : 0) == m_cache->dpiX
        && (device ? device->logicalDpiY() : 0) == m_cache->dpiY && font == m_cache->font)
        return;
    m_cache = cacheFor(font, device);
}

GlyphLine::Glyph GlyphLine::lookUp(QChar c)
{
    Glyph glyph;
    // Set before any early return, so a refused character is remembered too and not laid out
    // again.
    glyph.known = true;
    if (!drawnAlone(c.unicode()))
        return glyph;
    // The character laid out alone: the glyph and the font (the fallback's for a character
    // the font lacks) that a layout of any text takes for it.
    const QFont &deviceFont = m_cache->deviceFont;
    QTextLayout layout(QString(c), deviceFont);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    glyph.advance = QFontMetricsF(deviceFont).horizontalAdvance(QString(c));
    if (runs.isEmpty()) {
        glyph.plain = c.isSpace(); // nothing to draw, only its advance
        return glyph;
    }
    // A character that takes several glyphs cannot be stored as one index, so it stays not plain.
    if (runs.size() != 1 || runs.first().glyphIndexes().size() != 1)
        return glyph;
    const QRawFont font = runs.first().rawFont();
    QList<QRawFont> &fonts = m_cache->fonts;
    qsizetype slot = fonts.indexOf(font);
    if (slot < 0) {
        // Bounds the fonts kept per cache. A character that would need a 65th is left not plain,
        // while those using fonts already listed still work.
        if (fonts.size() >= 64)
            return glyph;
        fonts.append(font);
        slot = fonts.size() - 1;
    }
    glyph.index = runs.first().glyphIndexes().first();
    // Glyphs hold the position in the cache's font list, so entries of that list must not be
    // removed or reordered.
    glyph.font = qint16(slot);
    glyph.plain = true;
    return glyph;
}

// The reference may point into the hash, where a later insertion can move entries, so use it
// before asking for the next character.
const GlyphLine::Glyph &GlyphLine::glyphOf(QChar c)
{
    const char16_t u = c.unicode();
    if (u < m_cache->ascii.size()) {
        Glyph &glyph = m_cache->ascii[u];
        if (!glyph.known)
            glyph = lookUp(c);
        return glyph;
    }
    QHash<char16_t, Glyph> &other = m_cache->other;
    auto it = other.constFind(u);
    if (it == other.constEnd())
        it = other.insert(u, lookUp(c));
    return *it;
}

bool GlyphLine::isPlain(const QFont &font, const QPaintDevice *device, const QString &text)
{
    setFont(font, device);
    if (!m_cache->plainFont)
        return false;
    for (const QChar c : text)
        if (!glyphOf(c).plain)
            return false;
    return true;
}

// Adds the advances with no kerning between neighbours; draw moves its pen by the same advances,
// so measured and drawn widths agree.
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
    // Room for the ellipsis is set aside first. With advances of 10 throughout, eight characters
    // and a room of 55, four are kept and the ellipsis brings the width to 50. If not even one
    // character fits, the ellipsis is returned alone, whatever the room.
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
    const qreal ascent = m_cache->ascent;
    const qreal descent = m_cache->descent;
    // Centred vertically unless top or bottom is asked for: a height of 20 with ascent 12 and
    // descent 4 puts the baseline 14 below the top.
    qreal baseline = rect.top() + (rect.height() - (ascent + descent)) / 2 + ascent;
    if (alignment & Qt::AlignTop)
        baseline = rect.top() + ascent;
    else if (alignment & Qt::AlignBottom)
        baseline = rect.bottom() + 1 - descent;
    // The baseline is rounded to a whole unit, while x keeps its fraction.
    const QPointF origin(x, qRound(baseline));

    // The glyphs go in runs, one a font.
    QVarLengthArray<quint32, 64> indexes;
    QVarLengthArray<QPointF, 64> positions;
    int font = -1;
    const auto flush = [&] {
        if (indexes.isEmpty())
            return;
        QGlyphRun run;
        run.setRawFont(m_cache->fonts.at(font));
        // setRawData does not copy, so both arrays must stay unchanged until drawGlyphRun returns;
        // they are cleared only after it.
        run.setRawData(indexes.constData(), positions.constData(), int(indexes.size()));
        painter->drawGlyphRun(origin, run);
        indexes.clear();
        positions.clear();
    };
    qreal pen = 0;
    for (const QChar c : text) {
        const Glyph &glyph = glyphOf(c);
        // A character without a glyph, such as a blank, only moves the pen and does not break the
        // run.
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
    // The loop flushes only when the font changes, so the last run is still waiting here.
    flush();
}

} // namespace plat
