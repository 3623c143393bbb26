/*
 * Rewrites SQL text for a dialect in one pass from left to right. Double-quoted strings become
 * single-quoted literals, and named parameters become question marks with their names listed in
 * order. Literals, bracketed names and comments are copied whole, so a quote or colon inside them
 * starts nothing new. Each branch moves i past what it consumed, and a piece left unclosed runs to
 * the end of the text.
 */
#include "sql_text.h"

namespace plat::sql {
namespace {
// A digit cannot start a name, so the colon in 12:30 is copied as plain text.
bool isNameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// True when the text written so far ends in the word LIKE (blanks after it allowed).
bool endsInLike(const QString &t)
{
    qsizetype end = t.size();
    while (end > 0 && t.at(end - 1).isSpace())
        --end;
    if (end < 4 || t.mid(end - 4, 4).compare(QLatin1String("like"), Qt::CaseInsensitive) != 0)
        return false;
    // The word must stand alone: "x LIKE " matches, "dislike" does not. When end is 4 there is no
    // character before it to look at.
    return end == 4 || !isNameChar(t.at(end - 5));
}

bool hasNonAscii(const QString &value)
{
    for (const QChar c : value)
        if (c.unicode() > 0x7F)
            return true;
    return false;
}
} // namespace

// For example, a = "it's" AND b = :id becomes a = 'it''s' AND b = ? with the parameter list
// holding id.
PreparedText prepare(const QString &s, const Dialect &dialect)
{
    PreparedText out;
    QString &t = out.text;
    t.reserve(s.size());
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('\'')) { // single-quoted literal, copied with its '' escapes
            qsizetype j = i + 1;
            while (j < n) {
                if (s.at(j) == QLatin1Char('\'')) {
                    // A doubled quote is skipped as a pair, otherwise 'it''s' would end after it.
                    if (j + 1 < n && s.at(j + 1) == QLatin1Char('\''))
                        j += 2;
                    else
                        break;
                } else {
                    ++j;
                }
            }
            j = qMin(j + 1, n);
            t += s.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('"')) { // a string value: becomes a single-quoted literal
            QString value;
            qsizetype j = i + 1;
            while (j < n) {
                const QChar d = s.at(j);
                if (d == QLatin1Char('"')) {
                    if (j + 1 < n && s.at(j + 1) == QLatin1Char('"')) {
                        value += QLatin1Char('"');
                        j += 2;
                        continue;
                    }
                    break;
                }
                if (d == QLatin1Char('\''))
                    value += QLatin1Char('\'');
                value += d;
                ++j;
            }
            // Only a value right after LIKE is a pattern. There [ becomes [[] and a backslash is
            // doubled where the dialect gives them a meaning, so both match themselves; % and _
            // stay wildcards.
            if (endsInLike(t)) {
                if (dialect.bracketIsLikePattern)
                    value.replace(QLatin1Char('['), QLatin1String("[[]"));
                if (dialect.backslashEscapesLike)
                    value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
            }
            if (dialect.unicodeLiterals && hasNonAscii(value))
                t += QLatin1Char('N');
            t += QLatin1Char('\'') + value + QLatin1Char('\'');
            i = qMin(j + 1, n);
        } else if (c == QLatin1Char('[')) { // bracketed name
            qsizetype j = s.indexOf(QLatin1Char(']'), i + 1);
            j = j < 0 ? n : j + 1;
            t += s.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('-') && i + 1 < n && s.at(i + 1) == QLatin1Char('-')) {
            // The newline is left for the next round, which copies it as an ordinary character.
            qsizetype j = s.indexOf(QLatin1Char('\n'), i);
            j = j < 0 ? n : j;
            t += s.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < n && s.at(i + 1) == QLatin1Char('*')) {
            qsizetype j = s.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            t += s.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char(':') && i + 1 < n && isNameStart(s.at(i + 1))
                   && (i == 0 || !isNameChar(s.at(i - 1)))) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(s.at(j)))
                ++j;
            // A name used twice is listed twice, which keeps one entry for each question mark, in
            // the same order.
            out.parameters << s.mid(i + 1, j - i - 1);
            t += QLatin1Char('?');
            i = j;
        } else {
            t += c;
            ++i;
        }
    }
    return out;
}

} // namespace plat::sql
