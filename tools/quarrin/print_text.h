#pragma once
// Texts as the report library prints them: its font, and a text fitted into a box.

#include "report_template.h"

#include <QFont>
#include <QString>

class QPaintDevice;

namespace quarrin {

// The printing font (宋体, or a Chinese font of the system) at a size in points.
QFont reportFont(double pointSize, bool bold = false);

Qt::Alignment qtAlignment(Align align);

// The text as it fits a box of `width` device dots: the font, shrunk as far as needed (down
// to 70 % of its size), and the text, elided when even the smallest font does not make it fit.
struct FittedText {
    QFont font;
    QString text;
    bool cut = false;
};
FittedText fitText(const QFont &font, const QPaintDevice *device, const QString &text, double width);

} // namespace quarrin
