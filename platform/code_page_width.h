#pragma once
// Text widths as the database counts them: the character columns are sized in bytes of the
// database's code page (GBK, 936), where a Chinese character takes two bytes and an ASCII
// character one. Boxes and lists that take "as many characters as the column holds" count
// these bytes, and a cut never splits a character.

#include <QString>
#include <QValidator>

namespace plat {

// The bytes `text` takes in the code page. A character the code page lacks counts as the one
// byte of the replacement it is stored as.
int codePageBytes(const QString &text);

// The longest beginning of `text` that takes at most `bytes` bytes, ending on a whole
// character (a surrogate pair stays whole). A negative width gives "".
QString cutToCodePageBytes(const QString &text, int bytes);

// Refuses an edit that would make a box's text longer than `bytes` code-page bytes, as a
// maximum length refuses one more character.
class CodePageWidthValidator : public QValidator {
    Q_OBJECT
public:
    explicit CodePageWidthValidator(int bytes, QObject *parent = nullptr) : QValidator(parent), m_bytes(bytes) {}
    void setBytes(int bytes) { m_bytes = bytes; }
    int bytes() const { return m_bytes; }
    State validate(QString &input, int &pos) const override;

private:
    int m_bytes;
};

} // namespace plat
