/*
 * Reads the text of a .hhk sitemap into a flat list of entries and answers keyword lookups on it.
 * The parser walks the ul, object and param tags in file order: ul tags move the nesting depth, an
 * opening object starts an entry, its params fill it and the closing object stores it. Lookups
 * scan that list from the front, so among entries with the same keyword the first in the file
 * wins. An index of -1 stands for "not found" and may be passed straight on to topicOf.
 */
#include "keyword_index.h"

#include <QHash>
#include <QRegularExpression>

namespace hhctrl {
namespace {
// &amp; &lt; &gt; &quot; &apos; and numeric references, as they appear in attribute values.
QString decodeEntities(const QString &text)
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    static const QHash<QString, QChar> named = {
        {QStringLiteral("amp"), QLatin1Char('&')},  {QStringLiteral("lt"), QLatin1Char('<')},
        {QStringLiteral("gt"), QLatin1Char('>')},   {QStringLiteral("quot"), QLatin1Char('"')},
        {QStringLiteral("apos"), QLatin1Char('\'')}, {QStringLiteral("nbsp"), QChar(0xA0)},
    };
    // The text is decoded in one pass and replacements are not read again, so "&amp;lt;" becomes
    // "&lt;" and not "<".
    static const QRegularExpression entity(QStringLiteral("&(#[xX][0-9A-Fa-f]+|#[0-9]+|[A-Za-z]+);"));
    QString out;
    qsizetype last = 0;
    for (const QRegularExpressionMatch &m : entity.globalMatch(text)) {
        const QString name = m.captured(1);
        // Starts as the whole match, so an unknown name such as "&foo;" or a number out of range
        // such as "&#0;" stays in the text as written.
        QString replacement = m.captured(0);
        if (name.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const bool hex = name.size() > 1 && (name.at(1) == QLatin1Char('x') || name.at(1) == QLatin1Char('X'));
            const uint code = hex ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
            if (ok && code > 0 && code <= 0x10FFFF) {
                const char32_t c = char32_t(code);
                replacement = QString::fromUcs4(&c, 1);
            }
        } else if (named.contains(name.toLower())) {
            replacement = named.value(name.toLower());
        }
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += replacement;
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

QHash<QString, QString> attributes(const QString &tagBody)
{
    static const QRegularExpression attribute(
        QStringLiteral("([A-Za-z_:][-A-Za-z0-9_:.]*)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"'>]+))"));
    QHash<QString, QString> out;
    for (const QRegularExpressionMatch &m : attribute.globalMatch(tagBody)) {
        QString value = m.captured(2);
        // A group that took no part in the match has start -1, which tells a missing value from an
        // empty one: value='' has group 3 present with no characters.
        if (m.capturedStart(3) >= 0)
            value = m.captured(3);
        else if (m.capturedStart(4) >= 0)
            value = m.captured(4);
        // Names are stored in lower case for the lookups in parse; when a tag repeats an
        // attribute, the last value stays.
        out.insert(m.captured(1).toLower(), decodeEntities(value));
    }
    return out;
}

// A topic named as "other.chm::/topic.htm" lies in a merged file; only its path is used.
QString archivePath(QString local)
{
    // For "other.chm::/topic.htm" the "::" is at 9, so the text from 11 on, "/topic.htm", is kept.
    const qsizetype merged = local.indexOf(QLatin1String("::"));
    if (merged >= 0)
        local = local.mid(merged + 2);
    return local.trimmed();
}
} // namespace

KeywordIndex KeywordIndex::parse(const QString &sitemap)
{
    static const QRegularExpression tag(QStringLiteral("<\\s*(/?)\\s*(ul|object|param)\\b([^>]*)>"),
                                        QRegularExpression::CaseInsensitiveOption);
    KeywordIndex index;
    int depth = 0; // open <UL> lists; the keywords of the outermost one have level 0
    bool inKeyword = false;
    QStringList enclosing; // the keywords of the entries met last on each level
    IndexEntry entry;
    QString topicTitle;
    for (const QRegularExpressionMatch &m : tag.globalMatch(sitemap)) {
        const bool closing = !m.captured(1).isEmpty();
        const QString name = m.captured(2).toLower();
        if (name == QLatin1String("ul")) {
            // Held at 0 or above, so a surplus closing tag cannot push later lists to a wrong
            // level.
            depth = closing ? qMax(0, depth - 1) : depth + 1;
        } else if (name == QLatin1String("object")) {
            if (!closing) {
                inKeyword = attributes(m.captured(3)).value(QStringLiteral("type")).compare(
                                QLatin1String("text/sitemap"), Qt::CaseInsensitive) == 0;
                entry = IndexEntry();
                // Inside one open list the depth is 1 and the level 0; an object outside any list
                // gets level 0 too.
                entry.level = qMax(0, depth - 1);
                topicTitle.clear();
            } else if (inKeyword) {
                inKeyword = false;
                if (!entry.keyword.isEmpty()) {
                    // Cutting to the level keeps just the parents. After "print" on level 0 and
                    // "setup" on level 1, a second level 1 entry "margins" drops "setup" and gets
                    // "print, margins".
                    enclosing.resize(entry.level);
                    enclosing.append(entry.keyword);
                    entry.qualified = enclosing.join(QStringLiteral(", "));
                    index.m_entries.append(entry);
                }
            }
        } else if (inKeyword && !closing) {
            // The first Name is the keyword; a later Name titles the Local that follows it.
            const QHash<QString, QString> attrs = attributes(m.captured(3));
            const QString param = attrs.value(QStringLiteral("name")).toLower();
            const QString value = attrs.value(QStringLiteral("value"));
            if (param == QLatin1String("name")) {
                if (entry.keyword.isEmpty())
                    entry.keyword = value.trimmed();
                else
                    topicTitle = value;
            } else if (param == QLatin1String("local")) {
                // A topic without a title of its own takes the keyword; the title is then cleared
                // so that it does not pass to the next Local.
                entry.topics.append(IndexTopic{topicTitle.isEmpty() ? entry.keyword : topicTitle, archivePath(value)});
                topicTitle.clear();
            } else if (param == QLatin1String("see also")) {
                entry.seeAlso = value.trimmed();
            }
        }
    }
    return index;
}

int KeywordIndex::find(const QString &keyword) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const IndexEntry &e = m_entries.at(i);
        // parse stores no entry with an empty keyword, so an empty search text, as from "a;;b",
        // matches nothing here.
        if (e.keyword.compare(keyword, Qt::CaseInsensitive) == 0 || e.qualified.compare(keyword, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

QString KeywordIndex::topicOf(int entry) const
{
    if (entry < 0 || entry >= m_entries.size())
        return QString();
    const IndexEntry &e = m_entries.at(entry);
    if (!e.topics.isEmpty())
        return e.topics.first().local;
    // One step only, so two entries that name each other cannot loop.
    const int other = e.seeAlso.isEmpty() ? -1 : find(e.seeAlso);
    if (other >= 0 && !m_entries.at(other).topics.isEmpty())
        return m_entries.at(other).topics.first().local;
    return QString();
}

QString KeywordIndex::topicFor(const QString &keywords) const
{
    const QStringList wanted = keywords.split(QLatin1Char(';'));
    // A keyword that is found but leads to no topic does not end the search; the next one is
    // tried.
    for (const QString &keyword : wanted) {
        const QString topic = topicOf(find(keyword.trimmed()));
        if (!topic.isEmpty())
            return topic;
    }
    return QString();
}

int KeywordIndex::nearest(const QString &text) const
{
    const QString wanted = text.trimmed();
    // Every string starts with an empty one, so without this test a blank box would select the
    // first entry.
    if (wanted.isEmpty())
        return -1;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).keyword.startsWith(wanted, Qt::CaseInsensitive))
            return int(i);
    }
    return -1;
}

} // namespace hhctrl
