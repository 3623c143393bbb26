/*
 * Opens a compiled help file through chmlib and hands out its objects as bytes or as decoded text.
 * open() drops the previous state, sets a fallback code page and then reads the #SYSTEM records,
 * which may replace that code page and supply the title, default topic and index name. Object
 * contents, the system data included, are fetched through read(). After close() the stored texts
 * are empty and the codec is null.
 */
#include "chm_archive.h"

#include <QFile>
#include <QStringDecoder>
#include <QTextCodec>
#include <chm_lib.h>
#include <cstring>

namespace hhctrl {
namespace {
// Record codes of the #SYSTEM object.
enum : quint16 { kSystemIndexFile = 1, kSystemDefaultTopic = 2, kSystemTitle = 3, kSystemLanguage = 4 };

// The code page that the file's language implies, for texts that do not declare one.
QTextCodec *codecForLanguage(quint32 lcid)
{
    const char *name = "windows-1252";
    // Only the low 16 bits choose the code page, so 0x00010804 still gives GBK. The value 0 that
    // open() passes matches no case and keeps windows-1252.
    switch (lcid & 0xFFFF) {
    case 0x0804: // Chinese (PRC)
    case 0x1004: // Chinese (Singapore)
        name = "GBK";
        break;
    case 0x0404: // Chinese (Taiwan)
    case 0x0C04: // Chinese (Hong Kong)
    case 0x1404: // Chinese (Macao)
        name = "Big5";
        break;
    case 0x0411:
        name = "Shift_JIS";
        break;
    case 0x0412:
        name = "EUC-KR";
        break;
    default:
        break;
    }
    QTextCodec *codec = QTextCodec::codecForName(name);
    // codecForName() returns null when Qt has no codec of that name, and ISO-8859-1 is tried
    // instead.
    return codec ? codec : QTextCodec::codecForName("ISO-8859-1");
}

QString normalisedPath(const QString &objectPath)
{
    QString path = objectPath;
    // So "sub\page.htm" becomes "/sub/page.htm", and an empty path becomes "/".
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    return path;
}

int collectPath(chmFile *, chmUnitInfo *info, void *context)
{
    // chmlib calls this once per object. The context is the list that objectPaths() passes in, and
    // the return value keeps the enumeration going.
    static_cast<QStringList *>(context)->append(QString::fromUtf8(info->path));
    return CHM_ENUMERATOR_CONTINUE;
}
} // namespace

ChmArchive::~ChmArchive()
{
    close();
}

bool ChmArchive::open(const QString &path)
{
    close();
    m_file = ::chm_open(QFile::encodeName(path).constData());
    if (!m_file)
        return false;
    m_path = path;
    // This has to precede readSystemData(): a file without #SYSTEM or without a language record
    // keeps this code page. Missing system data does not make open() fail; the title and topic
    // just stay empty.
    m_codec = codecForLanguage(0);
    readSystemData();
    return true;
}

void ChmArchive::close()
{
    if (m_file)
        ::chm_close(m_file);
    // Clearing the handle makes a repeated close() do nothing to the file, as when the destructor
    // runs after an explicit close().
    m_file = nullptr;
    m_path.clear();
    m_title.clear();
    m_defaultTopic.clear();
    m_indexFile.clear();
    m_codec = nullptr;
}

std::optional<QByteArray> ChmArchive::read(const QString &objectPath) const
{
    if (!m_file)
        return std::nullopt;
    chmUnitInfo info {};
    const QByteArray name = normalisedPath(objectPath).toUtf8();
    if (::chm_resolve_object(m_file, name.constData(), &info) != CHM_RESOLVE_SUCCESS)
        return std::nullopt;
    // The buffer starts uninitialised because the retrieval fills it; a short read returns
    // nothing, so unfilled bytes do not reach the caller. An object of length 0 gives an empty
    // array, which differs from a missing object.
    QByteArray bytes(qsizetype(info.length), Qt::Uninitialized);
    if (info.length > 0) {
        const LONGINT64 got = ::chm_retrieve_object(m_file, &info,
                                                    reinterpret_cast<unsigned char *>(bytes.data()), 0,
                                                    LONGINT64(info.length));
        if (got != LONGINT64(info.length))
            return std::nullopt;
    }
    return bytes;
}

QStringList ChmArchive::objectPaths() const
{
    QStringList paths;
    if (m_file)
        ::chm_enumerate(m_file, CHM_ENUMERATE_ALL, collectPath, &paths);
    return paths;
}

QString ChmArchive::indexPath() const
{
    // The name from #SYSTEM counts only when its object can be read; otherwise the first .hhk
    // object in the archive is taken.
    if (!m_indexFile.isEmpty() && read(m_indexFile))
        return normalisedPath(m_indexFile);
    const QStringList paths = objectPaths();
    for (const QString &path : paths) {
        if (path.endsWith(QLatin1String(".hhk"), Qt::CaseInsensitive))
            return path;
    }
    return QString();
}

QString ChmArchive::decodeText(const QByteArray &bytes) const
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    // Plain ASCII and empty input are valid UTF-8 and return here, so the code page matters only
    // for other bytes.
    if (!utf8.hasError())
        return text;
    return m_codec ? m_codec->toUnicode(bytes) : QString::fromLatin1(bytes);
}

QString ChmArchive::decodeHtml(const QByteArray &bytes) const
{
    // codecForHtml answers its fallback when the page declares nothing; then the text decides.
    QTextCodec *declared = QTextCodec::codecForHtml(bytes, nullptr);
    return declared ? declared->toUnicode(bytes) : decodeText(bytes);
}

void ChmArchive::readSystemData()
{
    const std::optional<QByteArray> data = read(QStringLiteral("/#SYSTEM"));
    if (!data)
        return;
    // A 4-byte version, then records of a 16-bit code, a 16-bit length and the data.
    const auto *p = reinterpret_cast<const unsigned char *>(data->constData());
    const qsizetype size = data->size();
    qsizetype at = 4;
    QByteArray title, indexFile, defaultTopic;
    // A record header takes four bytes, so data shorter than 8 bytes in all holds no record and
    // skips the loop.
    while (at + 4 <= size) {
        // Both numbers are little-endian: the bytes 03 00 05 00 mean code 3 with 5 bytes of data,
        // a title.
        const quint16 code = quint16(p[at] | p[at + 1] << 8);
        const quint16 length = quint16(p[at + 2] | p[at + 3] << 8);
        at += 4;
        // A record that claims more bytes than remain ends the loop; the records read before it
        // are kept.
        if (at + length > size)
            break;
        const QByteArray record(reinterpret_cast<const char *>(p + at), length);
        // The text ends at the first NUL, or at the record's full length when it has none.
        const QByteArray text = record.left(qsizetype(qstrnlen(record.constData(), uint(length))));
        switch (code) {
        case kSystemIndexFile:
            indexFile = text;
            break;
        case kSystemDefaultTopic:
            defaultTopic = text;
            break;
        case kSystemTitle:
            title = text;
            break;
        case kSystemLanguage:
            // The top byte is made unsigned 32-bit before its shift, because as an int a value of
            // 0x80 or more would run into the sign bit.
            if (length >= 4)
                m_codec = codecForLanguage(quint32(p[at] | p[at + 1] << 8 | p[at + 2] << 16 | quint32(p[at + 3]) << 24));
            break;
        default:
            break;
        }
        at += length;
    }
    // Texts are decoded last: their code page may come from a later language record.
    m_title = decodeText(title);
    m_indexFile = decodeText(indexFile);
    m_defaultTopic = decodeText(defaultTopic);
}

} // namespace hhctrl
