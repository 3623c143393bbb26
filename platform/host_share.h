#pragma once
// The host's share block: the named block of shared memory in which the host publishes the
// current login for every library it loads (Vorbel and the host's own tool libraries).
//
// Layout, 388 bytes, offsets from the start of the block:
//     0   63  reserved
//    63   10  DbPassword   text
//    73   30  DbAlias      text (the database alias)
//   103  209  reserved
//   312    5  UserCode     text
//   317    8  reserved text
//   325   20  reserved text
//   345   39  reserved
//   384    4  reserved: four zero bytes when a library had to create the block itself
// Texts are fixed-width GBK (code page 936) byte fields, filled up with blanks or zero bytes;
// a reader takes all the field's bytes, decodes them and removes leading and trailing
// characters with codes 0 to 32.

#include <QByteArray>
#include <QString>

namespace plat::hostshare {

inline const QString kName = QStringLiteral("ZelCenterVirual");
constexpr int kSize = 388;

constexpr int kDbPasswordOffset = 63, kDbPasswordWidth = 10;
constexpr int kDbAliasOffset = 73, kDbAliasWidth = 30;
constexpr int kUserCodeOffset = 312, kUserCodeWidth = 5;
constexpr int kCreatorMarkOffset = 384, kCreatorMarkWidth = 4;

// The texts a library reads from the block.
struct Login {
    QString password;
    QString alias;
    QString userCode;
};

// Writes the login fields into a mapped block (each filled up with blanks; the rest of the block
// is left as it is). False, with the field's name in `tooLong` when given, when a text does not
// fit its field: it was written only up to its last whole character, and should not be used.
bool writeLogin(unsigned char *block, const Login &login, QString *tooLong = nullptr);

// The login fields of a block's bytes. False when `image` is shorter than the layout.
bool readLogin(const QByteArray &image, Login &login);

// One text field of a block's bytes; false when `image` is too short for it.
bool readField(const QByteArray &image, int offset, int width, QString &text);

} // namespace plat::hostshare
