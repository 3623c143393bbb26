#pragma once
// EAN-13 bar codes: thirteen digits, the last a check digit of the twelve before it. Labels
// draw a code as EAN-13 only when it is one; a scanner's reading of thirteen digits whose
// check digit is wrong is a misread unless some goods has that code as it is.

#include <QString>

namespace plat {

// Thirteen digits, whatever the last one.
bool hasEan13Form(const QString &code);
// Thirteen digits whose last one is the check digit of the twelve before it.
bool isValidEan13(const QString &code);

} // namespace plat
