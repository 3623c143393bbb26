/*
 * Builds the two label templates as compact JSON. Both go through labels(), which sets the common
 * structure, and line(), which describes one printed field; the templates differ only in their
 * texts, fields and bar code kinds. They hold field names and no data, so those names must match
 * the fields of the list that is printed.
 */
#include "shelf_labels.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vorbel {
namespace {

// Size, weight and alignment are always written out, even when they are the defaults, so each line
// describes itself completely.
QJsonObject line(const QString &field, const QString &caption, double size, bool bold = false,
                 const QString &align = QStringLiteral("left"))
{
    return {{QStringLiteral("field"), field},
            {QStringLiteral("caption"), caption},
            {QStringLiteral("size"), size},
            {QStringLiteral("bold"), bold},
            {QStringLiteral("align"), align}};
}

// QJsonObject keeps its keys sorted, so the order of the members here does not matter; the order
// of `lines` and `name` does, as they are arrays.
QByteArray labels(const QString &title, const QString &item, const QJsonArray &lines, const QString &barcodeField,
                  const QString &kind, const QStringList &name)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("format"), 1},
                                     {QStringLiteral("title"), title},
                                     {QStringLiteral("item"), item},
                                     {QStringLiteral("lines"), lines},
                                     {QStringLiteral("barcode"), QJsonObject{{QStringLiteral("field"), barcodeField},
                                                                             {QStringLiteral("kind"), kind},
                                                                             {QStringLiteral("text"), true}}},
                                     {QStringLiteral("name"), QJsonArray::fromStringList(name)}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

QByteArray ShelfLabelTemplate()
{
    // The shelf's name gets an empty caption and so stands alone, while type and person carry
    // theirs.
    return labels(QStringLiteral("货架标签"), QStringLiteral("货架"),
                  {line(QStringLiteral("ShelfName"), QString(), 12, true),
                   line(QStringLiteral("ShelfType"), QStringLiteral("类型："), 8),
                   line(QStringLiteral("FzPep"), QStringLiteral("负责人："), 8)},
                  QStringLiteral("ShelfCode"), QStringLiteral("code128"),
                  {QStringLiteral("ShelfCode"), QStringLiteral("ShelfName")});
}

QByteArray PriceTagTemplate()
{
    // The caption supplies the currency sign, since the register's price format gives digits only:
    // ",0.00" for two decimals. The kinds "ean13|code128" are alternatives, the first for a valid
    // EAN-13 code.
    return labels(QStringLiteral("价签"), QStringLiteral("商品"),
                  {line(QStringLiteral("fname"), QString(), 11, true),
                   line(QStringLiteral("specs"), QStringLiteral("规格："), 8),
                   line(QStringLiteral("snprc"), QStringLiteral("¥"), 16, true, QStringLiteral("right"))},
                  QStringLiteral("barcode"), QStringLiteral("ean13|code128"),
                  {QStringLiteral("InCode"), QStringLiteral("fname")});
}

} // namespace vorbel
