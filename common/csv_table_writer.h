#pragma once
// Writes a table as a .csv file: UTF-8 with a byte-order mark (so that spreadsheet programs
// read Chinese text as it is), fields separated by commas, rows by CRLF; a field is quoted
// (its quotes doubled) when it holds a comma, a quote, a line break or blanks at either end.
// Numbers are written with their display format's decimals and no thousands separator, so
// that they read back as numbers.

#include "table_writer.h"

#include <QFile>

namespace vorbel {

class CsvTableWriter : public TableWriter {
public:
    void begin(const QString &path, const QString &sheetName, const QVector<TableColumn> &columns) override;
    void writeRow(const QVector<QVariant> &values) override;
    void finish() override;

    // One field as written.
    static QString field(const QString &text);

private:
    void writeLine(const QStringList &fields);
    void flush();

    QFile m_file;
    QVector<TableColumn> m_columns;
    QVector<int> m_decimals;
    QByteArray m_buffer;
};

} // namespace vorbel
