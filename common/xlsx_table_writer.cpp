/*
 * Streams one table into an .xlsx file through libxlsxwriter. The calls go begin, writeRow for
 * each row, then finish: begin opens the workbook and writes the titles, writeRow appends at m_row
 * and keeps the greatest width seen per column in m_widths, and finish turns those into column
 * widths and closes the file. Library errors leave check as plat::Error, and a workbook begun but
 * not finished is closed by the destructor.
 */
#include "xlsx_table_writer.h"

#include "platform/error.h"

#include <QFile>

#include <xlsxwriter.h>

namespace vorbel {
namespace {

constexpr int kMaxWidth = 60; // characters: wider columns are read wrapped, not scrolled
constexpr qsizetype kMaxCellText = 32767; // what a cell holds

} // namespace

XlsxTableWriter::~XlsxTableWriter()
{
    // An export given up: the library still writes what it holds, into the file that the
    // caller throws away.
    if (m_workbook)
        workbook_close(m_workbook);
}

QString XlsxTableWriter::sheetNameOf(const QString &name)
{
    QString out;
    for (const QChar c : name) {
        if (QStringLiteral("[]:*?/\\").contains(c) || c.unicode() < 32)
            out += QLatin1Char('_');
        else
            out += c;
    }
    // Excel takes no apostrophe at either end of a sheet name. The trailing ones go after the cut
    // to 31, because the cut itself can leave an apostrophe last.
    while (out.startsWith(QLatin1Char('\'')))
        out.remove(0, 1);
    out = out.left(31);
    while (out.endsWith(QLatin1Char('\'')))
        out.chop(1);
    if (out.trimmed().isEmpty())
        out = QStringLiteral("Sheet1");
    return out;
}

void XlsxTableWriter::check(int error) const
{
    if (error != LXW_NO_ERROR)
        throw plat::Error(QStringLiteral("写入Excel工作簿失败：") + QString::fromUtf8(lxw_strerror(lxw_error(error))));
}

void XlsxTableWriter::begin(const QString &path, const QString &sheetName, const QVector<TableColumn> &columns)
{
    lxw_workbook_options options{};
    // In this mode the library holds just the current row, so cells must be written in row order;
    // an earlier row cannot be reached any more.
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE; // a large table may pass the 4 GB of a plain zip's parts
    const QByteArray file = QFile::encodeName(path);
    m_workbook = workbook_new_opt(file.constData(), &options);
    if (!m_workbook)
        throw plat::Error(QStringLiteral("无法创建Excel工作簿：%1").arg(path));
    m_sheet = workbook_add_worksheet(m_workbook, sheetNameOf(sheetName).toUtf8().constData());
    if (!m_sheet)
        throw plat::Error(QStringLiteral("无法创建工作表：%1").arg(sheetName));
    m_columns = columns;
    lxw_format *bold = workbook_add_format(m_workbook);
    format_set_bold(bold);
    m_formats.fill(nullptr, columns.size());
    m_widths.fill(0, columns.size());
    for (int c = 0; c < columns.size(); ++c) {
        const QString format = columns.at(c).number ? SpreadsheetNumberFormat(columns.at(c).displayFormat) : QString();
        if (!format.isEmpty()) {
            m_formats[c] = workbook_add_format(m_workbook);
            format_set_num_format(m_formats[c], format.toUtf8().constData());
        }
        check(worksheet_write_string(m_sheet, 0, lxw_col_t(c), columns.at(c).title.toUtf8().constData(), bold));
        m_widths[c] = DisplayWidth(columns.at(c).title);
    }
    worksheet_freeze_panes(m_sheet, 1, 0);
    m_row = 1;
}

void XlsxTableWriter::writeRow(const QVector<QVariant> &values)
{
    // m_row counts from zero with the titles in row 0, so the last index allowed is 1048575, after
    // 1048575 rows of data.
    if (m_row >= kMaxSheetRows)
        throw plat::Error(QStringLiteral("超过Excel工作表的%1行，请先用过滤减少行数，或输出为CSV文件").arg(kMaxSheetRows - 1));
    for (int c = 0; c < m_columns.size() && c < values.size(); ++c) {
        const QVariant &v = values.at(c);
        if (v.isNull())
            continue;
        if (m_columns.at(c).number) {
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (ok) {
                check(worksheet_write_number(m_sheet, lxw_row_t(m_row), lxw_col_t(c), d, m_formats.at(c)));
                // As wide as the number shows: digits, separators, the decimals.
                const int decimals = FormatDecimals(m_columns.at(c).displayFormat);
                const QString shown = QString::number(d, 'f', qMax(0, decimals));
                // A third is added for separators: 1234567.5 with two decimals shows as
                // 1234567.50, 10 characters, and counts as 13.
                m_widths[c] = qMax(m_widths.at(c), int(shown.size() + shown.size() / 3));
                continue;
            }
        }
        // A value in a number column that does not convert lands here too and is written as text.
        QString text = v.toString();
        if (text.isEmpty())
            continue;
        if (text.size() > kMaxCellText)
            text.truncate(kMaxCellText);
        check(worksheet_write_string(m_sheet, lxw_row_t(m_row), lxw_col_t(c), text.toUtf8().constData(), nullptr));
        if (m_widths.at(c) < kMaxWidth)
            m_widths[c] = qMax(m_widths.at(c), DisplayWidth(text));
    }
    ++m_row;
}

void XlsxTableWriter::finish()
{
    for (int c = 0; c < m_widths.size(); ++c)
        check(worksheet_set_column(m_sheet, lxw_col_t(c), lxw_col_t(c), qMin(kMaxWidth, m_widths.at(c)) + 2, nullptr));
    lxw_workbook *workbook = m_workbook;
    // Cleared before the close, because workbook_close frees the workbook even when it reports an
    // error, and the destructor would otherwise close it a second time.
    m_workbook = nullptr;
    check(workbook_close(workbook));
}

} // namespace vorbel
