#pragma once
// How a grid draws a cell: the style's panel, and one line of text that is elided when it does
// not fit. The room a cell gives its text is decided in one place (textRoom): painting, fitting
// a column to its values and the tool tip of a cut value all ask it, so a value that a fitted
// column shows is never cut, and a cut one always has its tool tip. Plain texts (codes, prices,
// Chinese names) are drawn glyph by glyph (glyph_line.h), elided by the same advances.

#include "glyph_line.h"
#include "text_widths.h"

#include <QStyledItemDelegate>

namespace plat {

class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The room for the text inside a cell's rectangle: the style's margin on either side.
    static QRect textRoom(const QRect &cell, const QWidget *widget);
    // The text of the cell at `index` as it shows in the rectangle of `option` (a view's item
    // option): whole, or elided to its room.
    QString shownText(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    // How wide a column must be (its grid line included) to show whole every text that is at
    // most `textWidth` wide (as textWidth measures), in a view like `widget`.
    static int columnWidthFor(int textWidth, const QWidget *widget);
    // A one-line text's width in `font`, summed from its characters' advances (cached).
    int textWidth(const QFont &font, const QString &text) const { return m_widths.width(font, text); }

private:
    QString fitted(const QStyleOptionViewItem &option, const QString &text, const QRect &room,
                   const QPaintDevice *device) const;

    mutable TextWidths m_widths;
    mutable GlyphLine m_glyphs;
};

} // namespace plat
