#include "cell_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace plat {
namespace {

// Kerning can make a text a pixel or so wider than its summed advances.
constexpr int kKerningSlack = 2;

const QStyle *styleOf(const QWidget *widget)
{
    return widget ? widget->style() : QApplication::style();
}

} // namespace

QRect CellDelegate::textRoom(const QRect &cell, const QWidget *widget)
{
    const int margin = styleOf(widget)->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    return cell.adjusted(margin, 0, -margin, 0);
}

int CellDelegate::columnWidthFor(int textWidth, const QWidget *widget)
{
    // The room textRoom leaves in a cell, taken back; the grid line is the last pixel.
    const QRect probe(0, 0, 1000, 1);
    return textWidth + kKerningSlack + probe.width() - textRoom(probe, widget).width() + 1;
}

QString CellDelegate::fitted(const QStyleOptionViewItem &option, const QString &text, const QRect &room,
                             const QPaintDevice *device) const
{
    // A plain text is cut where its glyphs, drawn at their own advances, no longer fit.
    if (option.textElideMode == Qt::ElideRight && m_glyphs.isPlain(option.font, device, text))
        return m_glyphs.elidedRight(text, room.width());
    // Most values fit with room to spare, and eliding lays the text out once more: only a
    // value that may not fit is elided.
    if (m_widths.width(option.font, text) + kKerningSlack <= room.width())
        return text;
    return option.fontMetrics.elidedText(text, option.textElideMode, room.width());
}

QString CellDelegate::shownText(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    if (opt.text.isEmpty())
        return opt.text;
    return fitted(opt, opt.text, textRoom(opt.rect, opt.widget), opt.widget);
}

// Draws a cell's panel as the style does and its one line of text itself: the style's own way
// lays the text out three times a cell (its size, its elision, its drawing).
void CellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    if (opt.features & (QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasCheckIndicator)
        || opt.text.contains(QLatin1Char('\n'))) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QWidget *widget = opt.widget;
    const QStyle *style = styleOf(widget);
    const QString text = opt.text;
    opt.text.clear();
    // A plain cell has no panel: the view has filled its background already.
    const bool plain = !(opt.state & (QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver))
                       && opt.backgroundBrush.style() == Qt::NoBrush;
    if (!plain)
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    if (text.isEmpty())
        return;
    const QRect room = textRoom(opt.rect, widget);
    const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (opt.state & QStyle::State_Active) ? QPalette::Normal
                                                                             : QPalette::Inactive;
    const QColor colour = opt.palette.color(group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                         : QPalette::Text);
    const QString shown = fitted(opt, text, room, painter->device());
    const int alignment = int(opt.displayAlignment);
    if (painter->layoutDirection() == Qt::LeftToRight && m_glyphs.isPlain(opt.font, painter->device(), shown)
        && opt.fontMetrics.height() <= room.height()) {
        // Fitted to the room by its own advances, so it stays inside without a clip.
        const QPen pen = painter->pen();
        painter->setPen(colour);
        m_glyphs.draw(painter, room, alignment, shown);
        painter->setPen(pen);
        return;
    }
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(colour);
    painter->setClipRect(room, Qt::IntersectClip);
    painter->drawText(room, alignment | Qt::TextSingleLine, shown);
    painter->restore();
}

} // namespace plat
