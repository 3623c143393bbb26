#pragma once
// Read access to a compiled help file (CHM) through chmlib.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

struct chmFile;
class QTextCodec;

namespace hhctrl {

class ChmArchive {
public:
    ChmArchive() = default;
    ~ChmArchive();
    ChmArchive(const ChmArchive &) = delete;
    ChmArchive &operator=(const ChmArchive &) = delete;

    // Opens the file (closing any open one); false when it is missing or not a CHM file.
    bool open(const QString &path);
    void close();
    bool isOpen() const { return m_file != nullptr; }
    QString path() const { return m_path; }

    // The bytes of an object ("/topic.htm", "images/a.png"; a missing leading slash is added,
    // case does not matter), or nothing when the archive has no such object.
    std::optional<QByteArray> read(const QString &objectPath) const;
    // Every object's path, in the archive's order.
    QStringList objectPaths() const;

    // From the file's #SYSTEM data: title, default topic and the language's code page.
    QString title() const { return m_title; }
    QString defaultTopic() const { return m_defaultTopic; }
    QTextCodec *codec() const { return m_codec; }
    // Path of the keyword index (the .hhk sitemap): as #SYSTEM names it, else the first .hhk
    // object of the archive; empty when the file has none.
    QString indexPath() const;

    // A text of the file: UTF-8 when it is valid UTF-8 (as chmcmd writes the project's texts),
    // else in the language's code page.
    QString decodeText(const QByteArray &bytes) const;
    // An HTML page or sitemap: in the charset that it declares, else as decodeText.
    QString decodeHtml(const QByteArray &bytes) const;

private:
    void readSystemData();

    chmFile *m_file = nullptr;
    QString m_path;
    QString m_title;
    QString m_defaultTopic;
    QString m_indexFile;
    QTextCodec *m_codec = nullptr;
};

} // namespace hhctrl
