/*
 * Adds up cached character advances; the cache serves one font at a time, so alternating between
 * fonts measures afresh at each switch.
 */
#include "text_widths.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QtMath>

namespace plat {

int TextWidths::width(const QFont &font, const QString &text)
{
    if (!m_measured || !(font == m_font)) {
        m_font = font;
        m_measured = true;
        // Negative marks a character not yet measured, since zero can be a real advance.
        m_ascii.fill(-1);
        m_other.clear();
    }
    qreal width = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || c.isSurrogate() || (u >= m_ascii.size() && c.isMark()))
            return QFontMetrics(font).horizontalAdvance(text);
        if (u < m_ascii.size()) {
            qreal &advance = m_ascii[u];
            if (advance < 0)
                advance = QFontMetricsF(font).horizontalAdvance(QString(c));
            width += advance;
            continue;
        }
        auto it = m_other.constFind(u);
        if (it == m_other.constEnd())
            it = m_other.insert(u, QFontMetricsF(font).horizontalAdvance(QString(c)));
        width += *it;
    }
    // Rounded once, after the sum: three advances of 6.4 give 20, not 21.
    return qCeil(width);
}

} // namespace plat
