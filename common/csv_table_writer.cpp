/*
 * Collects a table as CSV text in memory and writes it to disk in blocks. begin() has to come
 * first, as it opens the file and sets the columns that writeRow() follows; finish() comes last,
 * since rows may still wait in the buffer. Each row goes through writeLine(), and a failed open or
 * write raises plat::Error.
 */
#include "csv_table_writer.h"

#include "platform/error.h"

namespace vorbel {
namespace {
constexpr qsizetype kFlushAt = 256 * 1024;
}

QString CsvTableWriter::field(const QString &text)
{
    const bool quote = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n'))
                       || text.contains(QLatin1Char('\r')) || (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()));
    if (!quote)
        return text;
    // Works on a copy because replace() changes its string in place; a"b comes out as "a""b".
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

void CsvTableWriter::begin(const QString &path, const QString &, const QVector<TableColumn> &columns)
{
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw plat::Error(QStringLiteral("无法创建文件%1：%2").arg(path, m_file.errorString()));
    m_columns = columns;
    m_decimals.clear();
    QStringList titles;
    for (const TableColumn &c : columns) {
        titles << field(c.title);
        // -1 marks a column without fixed decimals.
        m_decimals << (c.number ? FormatDecimals(c.displayFormat) : -1);
    }
    m_buffer = QByteArrayLiteral("\xEF\xBB\xBF");
    writeLine(titles);
}

void CsvTableWriter::writeRow(const QVector<QVariant> &values)
{
    QStringList fields;
    fields.reserve(m_columns.size());
    for (int c = 0; c < m_columns.size(); ++c) {
        // The columns decide the width: a short row is filled up with empty fields, and surplus
        // values are left out.
        const QVariant v = c < values.size() ? values.at(c) : QVariant();
        if (v.isNull()) {
            fields << QString();
            continue;
        }
        bool ok = false;
        const double d = m_columns.at(c).number ? v.toDouble(&ok) : 0;
        // With two decimals 1234.5 becomes 1234.50; a negative count gives up to 15 significant
        // digits. A value in a number column that does not convert is written as text.
        if (ok)
            fields << (m_decimals.at(c) >= 0 ? QString::number(d, 'f', m_decimals.at(c)) : QString::number(d, 'g', 15));
        else
            fields << field(v.toString());
    }
    writeLine(fields);
}

void CsvTableWriter::writeLine(const QStringList &fields)
{
    m_buffer += fields.join(QLatin1Char(',')).toUtf8();
    m_buffer += "\r\n";
    // Tested after a whole line, so the buffer can pass the limit by part of a row.
    if (m_buffer.size() >= kFlushAt)
        flush();
}

void CsvTableWriter::flush()
{
    if (m_file.write(m_buffer) != m_buffer.size())
        throw plat::Error(QStringLiteral("写入文件失败：") + m_file.errorString());
    m_buffer.clear();
}

void CsvTableWriter::finish()
{
    flush();
    if (!m_file.flush())
        throw plat::Error(QStringLiteral("写入文件失败：") + m_file.errorString());
    m_file.close();
    // Closing can fail even after a good flush, so the error is looked at once more.
    if (m_file.error() != QFileDevice::NoError)
        throw plat::Error(QStringLiteral("写入文件失败：") + m_file.errorString());
}

} // namespace vorbel
