#pragma once
// Widths of one-line texts in a font, summed from their characters' own advances, each character
// laid out once. Laying every value of a grid out is dear and its values are made of few
// characters. Fractions are kept as the layout keeps them, and a character the font lacks comes
// from the same fallback font; kerning moves the sum by a pixel or so, mostly narrower. Texts
// with surrogate pairs, combining marks or control characters are laid out whole.

#include <QFont>
#include <QHash>
#include <QString>
#include <array>

namespace plat {

class TextWidths {
public:
    // Measuring in another font than the last forgets what was measured.
    int width(const QFont &font, const QString &text);

private:
    QFont m_font;
    bool m_measured = false;
    std::array<qreal, 128> m_ascii{};
    QHash<char16_t, qreal> m_other;
};

} // namespace plat
