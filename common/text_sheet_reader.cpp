/*
 * Turns raw bytes into rows in two passes: decode settles the encoding and refuses binary data,
 * then parse walks the text once, character by character. Before that walk, separatorOf picks one
 * separator, which then holds for the whole text. Inside parse, two lambdas finish cells and rows,
 * sharing the current cell, the row's cells and the line counters. The limits are checked as rows
 * grow, so an oversized text stops early.
 */
#include "text_sheet_reader.h"

#include "platform/error.h"
#include "platform/gbk.h"

#include <QStringDecoder>

namespace vorbel {
namespace {

QString megabytes(qsizetype bytes)
{
    return QString::number(bytes / (1024 * 1024));
}

plat::Error notText()
{
    return plat::Error(QStringLiteral("内容不是文本（可能是二进制文件），读不出商品编码或条码"));
}

bool isLineBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// The separator of the first row that holds anything: a tab before a comma before a semicolon.
QChar separatorOf(const QString &text)
{
    // Counting goes on to the first line break after a visible character or a quote, so blank
    // leading lines do not end the search.
    int tabs = 0, commas = 0, semicolons = 0;
    bool quoted = false, seen = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"')) {
            // Separators inside quotes are not counted: a first row of "a,b";c yields the
            // semicolon. A doubled quote flips the flag twice and so changes nothing.
            quoted = !quoted;
            seen = true;
        } else if (quoted) {
            continue;
        } else if (isLineBreak(c)) {
            if (seen)
                break;
        } else if (c == QLatin1Char('\t')) {
            ++tabs;
        } else if (c == QLatin1Char(',')) {
            ++commas;
        } else if (c == QLatin1Char(';')) {
            ++semicolons;
        } else if (!c.isSpace()) {
            seen = true;
        }
    }
    if (tabs > 0)
        return QLatin1Char('\t');
    if (commas > 0)
        return QLatin1Char(',');
    if (semicolons > 0)
        return QLatin1Char(';');
    return QChar(); // one cell a row
}

} // namespace

QString TextSheetReader::decode(const QByteArray &bytes) const
{
    if (bytes.size() > m_limits.maxFileBytes)
        throw plat::Error(QStringLiteral("内容超过%1MB，不是一份商品清单").arg(megabytes(m_limits.maxFileBytes)));
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    } else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        // What a spreadsheet saves as "Unicode text".
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        text = utf16(QByteArrayView(bytes).sliced(2));
    } else {
        // Tested in this branch alone, because UTF-16 text has a zero byte in each ASCII
        // character.
        if (bytes.contains('\0'))
            throw notText();
        // Stateless makes a sequence cut off at the end an error instead of holding it for a next
        // call, so hasError() covers the last bytes too.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8(bytes);
        if (utf8.hasError())
            text = plat::gbk::toUnicode(bytes);
    }
    // Text has few control characters and few pairs that no code page knows; binary data has many.
    qsizetype odd = 0;
    for (const QChar c : std::as_const(text)) {
        const char16_t u = c.unicode();
        // Catches zero characters that came through one of the byte-order-mark branches.
        if (u == 0)
            throw notText();
        if ((u < 32 && u != u'\t' && u != u'\n' && u != u'\r' && u != u'\f') || u == 0x7F || u == 0xFFFD)
            ++odd;
    }
    // One odd character in twenty is refused, one in twenty-one passes.
    if (odd > 0 && odd * 20 >= text.size())
        throw notText();
    return text;
}

SheetRows TextSheetReader::parse(const QString &text) const
{
    const QChar separator = separatorOf(text);
    SheetRows rows;
    QStringList cells;
    QString cell;
    int line = 1;    // the line the reader stands on
    int rowLine = 1; // the line the row began on
    // Set by the first cell with text in the row; endRow drops a row for which it is still false.
    bool any = false;

    // Empty cells count towards the column limit too: with 256 allowed, a row of 256 separators
    // makes 257 cells and raises.
    const auto endCell = [&] {
        cell = cell.trimmed();
        if (!cell.isEmpty())
            any = true;
        cells.append(cell);
        cell.clear();
        if (cells.size() > m_limits.maxColumns)
            throw plat::Error(QStringLiteral("第%1行超过%2列，不是一份商品清单").arg(rowLine).arg(m_limits.maxColumns));
    };
    const auto endRow = [&] {
        endCell();
        if (any) {
            // Blank rows do not use up the limit, as the check runs just for rows about to be
            // kept.
            if (rows.size() >= m_limits.maxRows)
                throw plat::Error(QStringLiteral("超过%1行，请分批导入").arg(m_limits.maxRows));
            // Trailing empty cells go, inner ones stay to hold the columns in place: a,,b,,
            // becomes three cells. `any` guarantees that one cell remains.
            while (!cells.isEmpty() && cells.constLast().isEmpty())
                cells.removeLast();
            rows.append({rowLine, cells});
        }
        cells.clear();
        any = false;
    };

    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        // A quote opens a quoted cell just where nothing but blanks precede it; in 5" pipe it is
        // ordinary text.
        if (c == QLatin1Char('"') && cell.trimmed().isEmpty()) {
            // A quoted cell: up to the quote that is not doubled.
            const int opened = line;
            // Drops the blanks before the opening quote.
            cell.clear();
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar q = text.at(i);
                if (q == QLatin1Char('"')) {
                    // Two quotes stand for one, so "a ""b""" reads as a "b".
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                        cell += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                // A CRLF inside quotes becomes a single line feed and counts as one line, which
                // keeps later line numbers right.
                if (q == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n')) {
                    cell += QLatin1Char('\n');
                    i += 2;
                    ++line;
                    continue;
                }
                if (isLineBreak(q))
                    ++line;
                cell += q;
                ++i;
            }
            if (!closed)
                throw plat::Error(QStringLiteral("第%1行的引号没有结束").arg(opened));
            continue; // what follows the closing quote up to the separator belongs to the cell
        }
        if (!separator.isNull() && c == separator) {
            endCell();
            ++i;
            continue;
        }
        if (isLineBreak(c)) {
            endRow();
            i += (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n')) ? 2 : 1;
            ++line;
            // A row with line breaks in quoted cells is reported by the line it began on, so
            // rowLine moves just here.
            rowLine = line;
            continue;
        }
        cell += c;
        ++i;
    }
    // Ends a last row that has no line break. After a final break the row is empty and endRow
    // drops it.
    endRow();
    return rows;
}

} // namespace vorbel
