/*
 * Turns the demo host's argument list into a filled HostOptions, or into a reason to stop. Qt's
 * parser splits the arguments and supplies defaults, the values are copied into the struct, and
 * then checks that the parser can't express run on the copies: the picture size, options that need
 * each other, and field widths. Nothing is opened or created here, so a bad command line is
 * refused before HostWindow touches a database or the share block.
 */
#include "host_options.h"

#include "platform/gbk.h"
#include "platform/host_share.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace host {

// A false return has two meanings, told apart by `error`: a message is a fault, an empty text is a
// request for help. The later checks run after `options` has been written, so its contents count
// only when the result is true.
bool parseOptions(const QStringList &arguments, HostOptions &options, QString &error, QString &help)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Demo host of the Vorbel shelf-goods library: a main window that loads Vorbel and opens "
        "the shelf-goods window over an embedded SQLite database or an ODBC data source.\n"
        "The database password is read from the environment variable VORBEL_DB_PASSWORD or from "
        "--password-file, never from the command line."));
    parser.addHelpOption();
    QCommandLineOption database(QStringLiteral("database"), QStringLiteral("Embedded SQLite database file (default: vorbel-demo.db)."), QStringLiteral("file"), QStringLiteral("vorbel-demo.db"));
    QCommandLineOption demo(QStringLiteral("demo"), QStringLiteral("Create the demo database with sample data when the file is missing; with --alias, the demo tables and data on that data source where it has none."));
    QCommandLineOption alias(QStringLiteral("alias"), QStringLiteral("Use this ODBC data source (odbc.ini) instead of the embedded database."), QStringLiteral("name"));
    QCommandLineOption passwordFile(QStringLiteral("password-file"), QStringLiteral("File whose first line is the database password."), QStringLiteral("file"));
    QCommandLineOption user(QStringLiteral("user"), QStringLiteral("User code of the login (default: QUILT)."), QStringLiteral("code"), QStringLiteral("QUILT"));
    QCommandLineOption rights(QStringLiteral("rights"), QStringLiteral("Rights to add, edit and delete, one letter each; Y grants (default: YYY)."), QStringLiteral("flags"), QStringLiteral("YYY"));
    QCommandLineOption picture(QStringLiteral("picture"), QStringLiteral("Open the shelf-goods window, write a picture of the main window to this PNG file and exit."), QStringLiteral("file"));
    QCommandLineOption open(QStringLiteral("open"), QStringLiteral("Open the shelf-goods window at start."));
    QCommandLineOption query(QStringLiteral("query-dialog"), QStringLiteral("Open the query-condition dialog for the goods at start and show the goods its condition selects."));
    QCommandLineOption press(QStringLiteral("press"), QStringLiteral("With --picture: press this button (its object name, such as btnAddSp or TBtnPrint) first; the picture shows the dialog that is then in front. May be given several times."), QStringLiteral("name"));
    QCommandLineOption size(QStringLiteral("size"), QStringLiteral("With --picture: the main window's size, such as 1280x800."), QStringLiteral("WxH"));
    parser.addOptions({database, demo, alias, passwordFile, user, rights, picture, open, query, press, size});
    // Built before parsing, so the caller has the help text on every return. Qt puts the
    // placeholder there when no application object exists yet.
    help = parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("vorbel-host"));
    // parse() only reports, whereas process() would print and end the program itself; that is why
    // help is tested by hand below.
    if (!parser.parse(arguments)) {
        error = parser.errorText();
        return false;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        error.clear();
        return false;
    }
    // value() gives the parser's default for an option not given, so the defaults declared above
    // replace those in HostOptions.
    options.databaseFile = parser.value(database);
    options.demo = parser.isSet(demo);
    options.odbcAlias = parser.value(alias);
    options.passwordFile = parser.value(passwordFile);
    options.userCode = parser.value(user);
    options.rights = parser.value(rights);
    options.picture = parser.value(picture);
    options.openWindow = parser.isSet(open) || !options.picture.isEmpty();
    options.queryDialog = parser.isSet(query);
    options.press = parser.values(press);
    if (parser.isSet(size)) {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)$")).match(parser.value(size));
        // A number too large for int converts to 0 and is refused here as well: 99999999999x800
        // fails just as 100x800 does.
        if (!m.hasMatch() || m.captured(1).toInt() < 200 || m.captured(2).toInt() < 200) {
            error = QStringLiteral("--size takes a width and a height such as 1280x800.");
            return false;
        }
        options.pictureSize = QSize(m.captured(1).toInt(), m.captured(2).toInt());
    }
    if ((!options.press.isEmpty() || parser.isSet(size)) && options.picture.isEmpty()) {
        error = QStringLiteral("--press and --size go with --picture.");
        return false;
    }
    // Counted in GBK bytes, not characters: QUILT takes 5 and just fits, three Chinese characters
    // take 6 and are refused.
    if (plat::gbk::fromUnicode(options.userCode).size() > plat::hostshare::kUserCodeWidth) {
        error = QStringLiteral("The user code has at most 5 bytes in GBK (two Chinese characters).");
        return false;
    }
    // Fewer letters are accepted: with YN, flagFrom in host_window.cpp gives delete a flag of
    // length 0.
    if (options.rights.size() > 3) {
        error = QStringLiteral("--rights takes at most three letters: add, edit, delete.");
        return false;
    }
    return true;
}

} // namespace host
