#pragma once
// A bar code made by libzint and drawn as vector shapes (filled rectangles and text), so that
// it prints sharp at any printer resolution and in PDF files.
//
// Code 128 carries the printable ASCII characters (codes 32 to 126); EAN-13 thirteen digits
// whose last is the check digit. A code that cannot be drawn raises plat::Error saying why.

#include <QRectF>
#include <QString>
#include <QVector>

class QPainter;

namespace quarrin {

enum class Symbology { Code128, Ean13 };

// Thirteen digits whose check digit (the last) is right.
bool IsValidEan13(const QString &code);
// The symbology a label asks for: "code128" always Code 128; "ean13|code128" EAN-13 for a
// valid EAN-13, else Code 128.
Symbology SymbologyFor(const QString &kind, const QString &code);

class BarcodeSymbol {
public:
    // Raises plat::Error, naming the code and the reason, when it cannot be drawn.
    BarcodeSymbol(const QString &code, Symbology symbology);

    Symbology symbology() const { return m_symbology; }
    QString code() const { return m_code; }
    // The width in modules (the narrowest bar), quiet zones included.
    double modules() const { return m_width; }

    // Draws into `box` (device coordinates), centred across it, each module `moduleWidth`
    // device units wide (less when the box is narrower); the bars take the box's height but
    // the room of their text, which stands under them when `withText`.
    void draw(QPainter &painter, const QRectF &box, double moduleWidth, bool withText) const;

private:
    struct Bar {
        double x, y, width, height; // modules
    };
    struct Text {
        double x, baseline, size; // modules
        int align;                // 0 centred on x, 1 starting at x, 2 ending at x
        QString text;
    };

    Symbology m_symbology;
    QString m_code;
    QVector<Bar> m_bars;
    QVector<Text> m_texts;
    double m_width = 0;
    double m_height = 0;    // with the text
    double m_barsHeight = 0;
};

} // namespace quarrin
