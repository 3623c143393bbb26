#pragma once
// The keyword index of a help file, read from its .hhk sitemap: one entry per keyword object,
// in the file's order, with its nesting level and its topics.

#include <QList>
#include <QString>

namespace hhctrl {

struct IndexTopic {
    QString title;
    QString local; // path inside the archive, maybe with a "#anchor"
};

struct IndexEntry {
    QString keyword;
    // The keyword with those it is nested under, as "main, sub" (the keyword alone at level 0).
    QString qualified;
    int level = 0; // 0 for a main keyword, 1 for one nested under it, ...
    QList<IndexTopic> topics;
    QString seeAlso; // another keyword to look up instead, for an entry without topics
};

class KeywordIndex {
public:
    // Reads the keyword objects of a sitemap text; other content is passed over.
    static KeywordIndex parse(const QString &sitemap);

    const QList<IndexEntry> &entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }

    // The topic of the first of `keywords` (separated by ";", blanks around each ignored) that
    // the index holds, compared without regard to case with an entry's keyword or its qualified
    // form; an entry without topics leads through its "See Also" keyword. The first topic counts
    // when an entry has several. Empty when none leads to a topic.
    QString topicFor(const QString &keywords) const;
    // The topic of one entry (through "See Also" as above), or empty.
    QString topicOf(int entry) const;
    // The first entry whose keyword begins with `text` (without regard to case), or -1.
    int nearest(const QString &text) const;

private:
    int find(const QString &keyword) const;

    QList<IndexEntry> m_entries;
};

} // namespace hhctrl
