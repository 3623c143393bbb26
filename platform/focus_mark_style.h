#pragma once
// Flat push buttons show where the keyboard focus is: the platform's styles draw no focus mark
// on a flat button, so a user moving with Tab or Enter cannot see which one Space would press.
// This style draws the styles' own focus frame inside such a button and leaves everything else
// to the application's style.

#include <QProxyStyle>

class QWidget;

namespace plat {

class FocusMarkStyle : public QProxyStyle {
    Q_OBJECT
public:
    // The one style object of the program (it follows the application's style).
    static FocusMarkStyle *instance();
    // Gives every flat push button inside `root` (and `root` itself) the focus mark.
    static void markFlatButtons(QWidget *root);

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;

private:
    FocusMarkStyle();
};

} // namespace plat
