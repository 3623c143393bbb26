#pragma once
// Codes (of shelves, goods, rows of a list) compared as the database compares them: without
// regard to case, and without the trailing blanks that the server pads a fixed-width value
// with ("a01 " and "A01" are the same code; " A01" is not). Every comparison of codes made
// outside the database goes through here, so that the lists and the register agree with the
// server and with each other.

#include <QString>

namespace plat {

// The form of a code under which equal codes are equal texts: for hashing and sets.
QString codeKey(const QString &code);
bool sameCode(const QString &a, const QString &b);

} // namespace plat
