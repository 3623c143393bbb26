#pragma once
// One line of plain text drawn from its characters' glyphs, each character looked up once.
//
// QPainter::drawText lays every text out afresh (itemising, shaping, breaking it into lines)
// before it draws a glyph; a grid paints a hundred short values a screen, and laying them out
// costs more than drawing them. Codes, prices and Chinese names need none of it: each of their
// characters is one glyph of the font, or of the fallback font the layout takes for it, and
// advances by its own width. Such texts are drawn here glyph by glyph at those advances, the
// sums TextWidths measures (kerning and ligatures are left out: a pixel or so). Any other text
// (a script whose letters join or reorder, combining marks, characters outside the basic
// plane, control characters) or font (letter or word spacing, capitals, lines through or under
// the text) is not plain, and the caller draws it with drawText. What is looked up is kept for
// the process, per font and device resolution, as Qt keeps its glyphs. User-interface thread
// only.

#include <QFont>
#include <QHash>
#include <QList>
#include <QRawFont>
#include <QString>
#include <array>
#include <memory>

class QPainter;
class QPaintDevice;
class QRect;

namespace plat {

class GlyphLine {
public:
    // Whether `text` in `font` on `device` is drawn here. The other calls take the font and
    // device of the last call.
    bool isPlain(const QFont &font, const QPaintDevice *device, const QString &text);
    // The summed advances of a plain text.
    qreal width(const QString &text);
    // A plain text that fits `room` pixels: the text itself, or its longest start followed by
    // "…" (just "…" when nothing more fits).
    QString elidedRight(const QString &text, qreal room);
    // Draws a plain text on one line in `rect` with the painter's pen, aligned as drawText
    // aligns it (left, right or centred; top, bottom or centred). The line is the font's, so
    // every text in the font stands on the same baseline.
    void draw(QPainter *painter, const QRect &rect, int alignment, const QString &text);

private:
    struct Glyph {
        quint32 index = 0;
        qreal advance = 0;
        qint16 font = -1; // into the fonts of the cache; -1: nothing to draw (a space)
        bool plain = false;
        bool known = false;
    };
    // What is looked up in one font at one device resolution, shared by every line drawn in it:
    // a window opened again finds its characters looked up.
    struct Cache {
        QFont font;         // as asked for
        QFont deviceFont;   // as the device shows it
        int dpiX = 0;
        int dpiY = 0;
        bool plainFont = false;
        qreal ascent = 0;
        qreal descent = 0;
        std::array<Glyph, 128> ascii{};
        QHash<char16_t, Glyph> other;
        QList<QRawFont> fonts;
    };
    static std::shared_ptr<Cache> cacheFor(const QFont &font, const QPaintDevice *device);
    void setFont(const QFont &font, const QPaintDevice *device);
    const Glyph &glyphOf(QChar c);
    Glyph lookUp(QChar c);

    std::shared_ptr<Cache> m_cache;
};

} // namespace plat
