/*
 * Builds zip archives in memory, so a test needs no fixture file. workbookOf puts the XML parts of
 * a one-sheet workbook together and hands them to zipOf, which writes any list of name and bytes
 * pairs in the given order. zipOf lets libzip write into a growable buffer source and then reads
 * that same source back as the result. It checks no libzip result, so a test sees a failure only
 * through the bytes it gets.
 */
#pragma once
// Zip containers made in a test from named parts, with libzip: workbooks written by hand, and
// containers that are no workbook.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <zip.h>

namespace testing_support {

inline QByteArray zipOf(const QList<QPair<QString, QByteArray>> &parts)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    // The archive takes over one reference to the buffer and zip_close drops it. This second
    // reference keeps the written bytes alive for reading below, and zip_source_free releases it.
    zip_source_keep(buffer);
    zip_t *archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    for (const auto &part : parts) {
        zip_source_t *data = zip_source_buffer_create(part.second.constData(), zip_uint64_t(part.second.size()), 0, &error);
        zip_file_add(archive, part.first.toUtf8().constData(), data, ZIP_FL_ENC_UTF_8);
    }
    zip_close(archive); // the parts' bytes are read here, while `parts` lives
    QByteArray bytes;
    zip_source_open(buffer);
    // The size is known only after writing: the position at the end gives it, then the read starts
    // again from 0.
    zip_source_seek(buffer, 0, SEEK_END);
    bytes.resize(qsizetype(zip_source_tell(buffer)));
    zip_source_seek(buffer, 0, SEEK_SET);
    zip_source_read(buffer, bytes.data(), zip_uint64_t(bytes.size()));
    zip_source_close(buffer);
    zip_source_free(buffer);
    zip_error_fini(&error);
    return bytes;
}

// rId1 must match the r:id that workbookOf gives its sheet. The two targets differ in form: one is
// relative to xl/, the other absolute from the package root.
inline const char *kWorkbookRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
    "Target=\"/xl/sharedStrings.xml\"/></Relationships>";

inline QByteArray workbookXml(const QByteArray &sheets)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
           "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
           + sheets + "</sheets></workbook>";
}

// A workbook of one sheet with `rows` (the <row> elements) and the shared texts `shared`
// (the <si> elements).
inline QByteArray workbookOf(const QByteArray &rows, const QByteArray &shared = QByteArray())
{
    QList<QPair<QString, QByteArray>> parts{
        {QStringLiteral("xl/workbook.xml"), workbookXml("<sheet name=\"商品\" sheetId=\"1\" r:id=\"rId1\"/>")},
        {QStringLiteral("xl/_rels/workbook.xml.rels"), kWorkbookRels},
        {QStringLiteral("xl/worksheets/sheet1.xml"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
         "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
             + rows + "</sheetData></worksheet>"}};
    // Without shared texts the part is left out, while kWorkbookRels stays the same.
    if (!shared.isEmpty())
        parts.append({QStringLiteral("xl/sharedStrings.xml"),
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst "
                      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                          + shared + "</sst>"});
    return zipOf(parts);
}

} // namespace testing_support
