#pragma once
// The demo host's command line.

#include <QSize>
#include <QString>
#include <QStringList>

namespace host {

struct HostOptions {
    QString databaseFile;   // embedded SQLite database
    bool demo = false;      // create the demo database when it is missing
    QString odbcAlias;      // an ODBC data source instead of the embedded database
    QString passwordFile;   // file whose first line is the database password
    QString userCode = QStringLiteral("QUILT");
    QString rights = QStringLiteral("YYY"); // add, edit, delete: Y grants
    QString picture;        // write a picture of the main window to this PNG file and exit
    bool openWindow = false; // open the shelf–goods window at start
    bool queryDialog = false; // open the query-condition dialog at start
    // Buttons (object names) pressed one after another before the picture is taken; the
    // picture then shows the dialog in front, when one is open.
    QStringList press;
    QSize pictureSize;      // the main window's size for the picture (default: as designed)
};

// Parses the arguments; on a fault returns false with the message in `error`.
bool parseOptions(const QStringList &arguments, HostOptions &options, QString &error, QString &help);

} // namespace host
