/*
 * Reads the first sheet of an .xlsx workbook, a zip container of XML parts, into rows of text. The
 * read method opens the Archive, lets findParts follow the workbook's relationships to the sheet
 * and the shared texts, loads those texts, and then streams through the sheet. Shared texts must
 * come first because cells refer to them by index. XML helpers such as runText take over the
 * reader in mid-stream and leave it on the end tag of the element they were given, which the depth
 * counting depends on.
 */
#include "xlsx_sheet_reader.h"

#include "platform/error.h"

#include <QHash>
#include <QXmlStreamReader>

#include <zip.h>

#include <cmath>
#include <limits>
#include <memory>

namespace vorbel {
namespace {

const QString kNotWorkbook = QStringLiteral("文件不是有效的Excel工作簿（.xlsx）");

// The container, opened on bytes the caller keeps.
class Archive {
public:
    Archive(const QByteArray &bytes, qsizetype limit) : m_limit(limit)
    {
        zip_error_t error;
        zip_error_init(&error);
        // The 0 leaves the buffer with the caller. libzip reads from it on later calls, so the
        // byte array must outlive the Archive.
        zip_source_t *source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
        if (source)
            m_zip = zip_open_from_source(source, ZIP_RDONLY, &error);
        // The destructor does not run when a constructor throws, so the source is freed here.
        // After a successful open the archive owns it.
        if (!m_zip) {
            // Copied before zip_error_fini(), since the message belongs to the error object.
            const QString why = QString::fromUtf8(zip_error_strerror(&error));
            zip_error_fini(&error);
            if (source)
                zip_source_free(source);
            throw plat::Error(kNotWorkbook + QStringLiteral("：") + why);
        }
        zip_error_fini(&error);
    }
    ~Archive()
    {
        if (m_zip)
            zip_discard(m_zip); // read only: nothing to write back
    }
    Archive(const Archive &) = delete;
    Archive &operator=(const Archive &) = delete;

    bool has(const QString &name) const { return locate(name) >= 0; }

    // The part unpacked; raises when it is missing or unpacks past the limit.
    QByteArray part(const QString &name) const
    {
        const zip_int64_t index = locate(name);
        if (index < 0)
            throw plat::Error(kNotWorkbook + QStringLiteral("：缺少") + name);
        zip_stat_t stat;
        zip_stat_init(&stat);
        // Turns away a part that declares too large a size before unpacking anything; a part
        // without a declared size goes on to the check in the loop.
        if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)
            && stat.size > zip_uint64_t(m_limit))
            throw tooLarge(name);
        zip_file_t *file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
        if (!file)
            throw plat::Error(kNotWorkbook + QStringLiteral("：") + QString::fromUtf8(zip_strerror(m_zip)));
        // Closes the part on each way out, including the exceptions thrown in the loop.
        const std::unique_ptr<zip_file_t, int (*)(zip_file_t *)> closer(file, zip_fclose);
        QByteArray out;
        // The declared size may lie: the bytes that come out are what counts.
        constexpr zip_uint64_t kChunk = 64 * 1024;
        for (;;) {
            // The array grows by a full chunk, then shrinks to what was really read; a read of 0
            // bytes marks the end. The limit is checked after each chunk, so the data passes it by
            // 64 KB at most.
            const qsizetype at = out.size();
            out.resize(at + qsizetype(kChunk));
            const zip_int64_t n = zip_fread(file, out.data() + at, kChunk);
            if (n < 0)
                throw plat::Error(kNotWorkbook + QStringLiteral("：") + QString::fromUtf8(zip_file_strerror(file)));
            out.resize(at + qsizetype(n));
            if (out.size() > m_limit)
                throw tooLarge(name);
            if (n == 0)
                break;
        }
        return out;
    }

private:
    zip_int64_t locate(const QString &name) const
    {
        // Ignoring case finds a part even where the container spells its name with other capitals
        // than the relationship does.
        return zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE);
    }
    plat::Error tooLarge(const QString &name) const
    {
        return plat::Error(QStringLiteral("工作簿的%1解压后超过%2MB，可能已损坏或被恶意制作，不予读取")
                               .arg(name)
                               .arg(m_limit / (1024 * 1024)));
    }

    zip_t *m_zip = nullptr;
    qsizetype m_limit;
};

plat::Error badXml(const QString &part, const QXmlStreamReader &xml)
{
    return plat::Error(QStringLiteral("工作簿的%1内容有误（第%2行）：%3").arg(part).arg(xml.lineNumber()).arg(xml.errorString()));
}

// The text of the element the reader stands on: its <t> parts, phonetic runs left out.
QString runText(QXmlStreamReader &xml)
{
    QString text;
    // `depth` starts at 1 for the element itself and reaches 0 at its end tag. Several formatted
    // runs are joined: "AB" and "12" give "AB12".
    int depth = 1, phonetic = 0;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && phonetic == 0) {
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
                // readElementText() has already consumed the end tag, so the loop will not see it
                // and the level is taken back here.
                --depth;
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            break;
        default: break;
        }
    }
    return text;
}

// The relationship target `target` of a part in folder xl/, as a name in the container.
QString partName(const QString &target)
{
    // "worksheets/sheet1.xml" and "/xl/worksheets/sheet1.xml" both give
    // "xl/worksheets/sheet1.xml"; "../a.xml" gives "a.xml". A ".." at the root is ignored.
    QStringList parts;
    const QString path = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
    for (const QString &piece : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (piece == QLatin1String(".."))
            parts.isEmpty() ? void() : parts.removeLast();
        else if (piece != QLatin1String("."))
            parts << piece;
    }
    return parts.join(QLatin1Char('/'));
}

// Names of parts in the container. An empty sharedPart means that the workbook has no shared
// texts.
struct Workbook {
    QString sheetPart;
    QString sharedPart;
};

// Takes the relationship id of the first sheet from the workbook, then looks that id up in the
// relationships part to get the file name. The usual names stand in where the relationships give
// none.
Workbook findParts(const Archive &archive)
{
    const QString workbookName = QStringLiteral("xl/workbook.xml");
    QString sheetId;
    {
        QXmlStreamReader xml(archive.part(workbookName));
        while (!xml.atEnd() && sheetId.isEmpty()) {
            if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("sheet"))
                continue;
            // Matched by namespace and not by prefix, because a file may choose its own prefix.
            // Looking for a fragment accepts both the transitional and the strict form of the
            // namespace.
            for (const QXmlStreamAttribute &a : xml.attributes())
                if (a.name() == QLatin1String("id") && a.namespaceUri().contains(QLatin1String("relationships")))
                    sheetId = a.value().toString();
            if (sheetId.isEmpty())
                throw plat::Error(kNotWorkbook + QStringLiteral("：工作表没有关系编号"));
        }
        // atEnd() is also true after a parse error, so a broken file has to be told apart from a
        // finished one here.
        if (xml.hasError())
            throw badXml(workbookName, xml);
    }
    if (sheetId.isEmpty())
        throw plat::Error(QStringLiteral("工作簿中没有工作表"));

    Workbook parts;
    const QString relsName = QStringLiteral("xl/_rels/workbook.xml.rels");
    if (archive.has(relsName)) {
        QXmlStreamReader xml(archive.part(relsName));
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("Relationship"))
                continue;
            const QXmlStreamAttributes a = xml.attributes();
            if (a.value(QLatin1String("Id")) == sheetId)
                parts.sheetPart = partName(a.value(QLatin1String("Target")).toString());
            else if (a.value(QLatin1String("Type")).endsWith(QLatin1String("/sharedStrings")))
                parts.sharedPart = partName(a.value(QLatin1String("Target")).toString());
        }
        if (xml.hasError())
            throw badXml(relsName, xml);
    }
    // Reached when the relationships part is absent or does not list the sheet's id.
    if (parts.sheetPart.isEmpty())
        parts.sheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
    if (parts.sharedPart.isEmpty() && archive.has(QStringLiteral("xl/sharedStrings.xml")))
        parts.sharedPart = QStringLiteral("xl/sharedStrings.xml");
    return parts;
}

QStringList sharedTexts(const Archive &archive, const QString &name)
{
    QStringList texts;
    // No part gives an empty list; a cell that then refers to a shared text raises in read.
    if (name.isEmpty() || !archive.has(name))
        return texts;
    QXmlStreamReader xml(archive.part(name));
    while (!xml.atEnd()) {
        // Each entry adds one text, even an empty one. Skipping any would shift the indexes that
        // cells use.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si"))
            texts << runText(xml);
    }
    if (xml.hasError())
        throw badXml(name, xml);
    return texts;
}

// "B12" -> 1; -1 when the reference has no column letters.
int columnOf(QStringView ref)
{
    // Letters are digits 1 to 26 in base 26, without a zero: "AA" is 1*26+1 = 27, so column 26
    // counted from 0.
    int column = 0, letters = 0;
    for (const QChar c : ref) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            break;
        column = column * 26 + (u - u'A' + 1);
        // Stopping at the fifth letter keeps the sum from overflowing. The largest int then fails
        // the column limit in read if the cell holds a value.
        if (++letters > 4)
            return std::numeric_limits<int>::max(); // beyond any sheet
    }
    return letters == 0 ? -1 : column - 1;
}

// A number as its user reads it: whole numbers with every digit.
QString numberText(const QString &value)
{
    bool ok = false;
    const double d = value.toDouble(&ok);
    // What is not a finite number, the empty text included, is returned as it stands.
    if (!ok || !std::isfinite(d))
        return value;
    // Below 1e15 a double holds whole numbers exactly, so the cast loses nothing:
    // "6.901234567892E+12" becomes "6901234567892".
    if (std::fabs(d) < 1e15 && d == std::floor(d))
        return QString::number(qint64(d));
    // Fifteen digits hide the rounding noise of binary fractions: "0.30000000000000004" becomes
    // "0.3".
    return QString::number(d, 'g', 15);
}

} // namespace

SheetRows XlsxSheetReader::read(const QByteArray &bytes) const
{
    if (bytes.size() > m_limits.maxFileBytes)
        throw plat::Error(QStringLiteral("文件超过%1MB，不是一份商品清单").arg(m_limits.maxFileBytes / (1024 * 1024)));
    if (!looksLikeZip(bytes))
        throw plat::Error(kNotWorkbook + QStringLiteral("（只能读取.xlsx格式，旧的.xls请另存为.xlsx或.csv）"));
    // The archive reads from `bytes` without owning it, and both last to the end of this method.
    const Archive archive(bytes, m_limits.maxInflatedBytes);
    const Workbook parts = findParts(archive);
    const QStringList shared = sharedTexts(archive, parts.sharedPart);

    SheetRows rows;
    QXmlStreamReader xml(archive.part(parts.sheetPart));
    int rowNumber = 0;
    QStringList cells;
    int nextColumn = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement && xml.name() == QLatin1String("row")) {
            bool ok = false;
            // After row 7, a number of 10 gives row 10, while 5 or none at all gives row 8.
            const int r = xml.attributes().value(QLatin1String("r")).toInt(&ok);
            // Rows stand in ascending order; a sheet that breaks it is taken in the order written.
            rowNumber = ok && r > rowNumber ? r : rowNumber + 1;
            cells.clear();
            nextColumn = 0;
        } else if (token == QXmlStreamReader::StartElement && xml.name() == QLatin1String("c")) {
            const QXmlStreamAttributes a = xml.attributes();
            int column = columnOf(a.value(QLatin1String("r")));
            if (column < 0)
                column = nextColumn;
            // A cell without a reference stands right of the one before it: after "C5" comes
            // column 3. The largest int is kept as it is, since adding 1 would overflow.
            nextColumn = column < std::numeric_limits<int>::max() ? column + 1 : column;
            const QString type = a.value(QLatin1String("t")).toString();
            QString raw, inlineText;
            int depth = 1;
            // Each branch for a child element consumes its end tag, so the end tag that reaches
            // this loop is the cell's own.
            while (depth > 0 && !xml.atEnd()) {
                const auto inner = xml.readNext();
                if (inner == QXmlStreamReader::StartElement) {
                    if (xml.name() == QLatin1String("v")) {
                        raw = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                    } else if (xml.name() == QLatin1String("is")) {
                        inlineText = runText(xml);
                    } else {
                        xml.skipCurrentElement(); // a formula, an extension
                    }
                } else if (inner == QXmlStreamReader::EndElement) {
                    --depth;
                }
            }
            QString value;
            if (type == QLatin1String("s")) {
                bool ok = false;
                const int index = raw.trimmed().toInt(&ok);
                // A shared-text cell without an index is an empty cell, not an error, so this is
                // tested before the range.
                if (raw.trimmed().isEmpty())
                    value.clear();
                else if (!ok || index < 0 || index >= shared.size())
                    throw plat::Error(kNotWorkbook + QStringLiteral("：第%1行引用了不存在的共享文本").arg(rowNumber));
                else
                    value = shared.at(index);
            } else if (type == QLatin1String("inlineStr")) {
                value = inlineText;
            } else if (type == QLatin1String("b")) {
                value = raw.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            } else if (type == QLatin1String("str") || type == QLatin1String("e") || type == QLatin1String("d")) {
                // Kept as written: numberText would turn a formula's text result "007" into "7".
                value = raw;
            } else {
                value = numberText(raw.trimmed());
            }
            value = value.trimmed();
            // Leaves before the column check, so empty cells far to the right neither raise nor
            // widen the row. nextColumn has already moved past them.
            if (value.isEmpty())
                continue;
            // Has to come before the filling below, which would otherwise append cells up to
            // whatever column the file names.
            if (column >= m_limits.maxColumns)
                throw plat::Error(QStringLiteral("工作表第%1行超过%2列，不是一份商品清单").arg(rowNumber).arg(m_limits.maxColumns));
            // The sheet may omit empty cells, so gaps are filled: values in A and D alone give
            // four cells, the middle two empty.
            while (cells.size() <= column)
                cells.append(QString());
            cells[column] = value;
        } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("row")) {
            // A row without values is dropped and does not count towards the limit, though its
            // number still counts for the rows after it.
            if (!cells.isEmpty()) {
                if (rows.size() >= m_limits.maxRows)
                    throw plat::Error(QStringLiteral("超过%1行，请分批导入").arg(m_limits.maxRows));
                rows.append({rowNumber, cells});
            }
            cells.clear();
        }
    }
    // A sheet that breaks off or is malformed raises here, and the rows gathered so far are
    // discarded.
    if (xml.hasError())
        throw badXml(parts.sheetPart, xml);
    return rows;
}

} // namespace vorbel
