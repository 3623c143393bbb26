#pragma once
// What the shelf labels and the price tags show, in the report library's label format: a
// shelf's name, type and person with its code as a Code 128 bar code; a goods' name,
// size or pack (规格) and price with its bar code (EAN-13 when it is a valid one, else Code 128).

#include <QByteArray>

namespace vorbel {

// Over the fields of the shelves list.
QByteArray ShelfLabelTemplate();
// Over the fields of the goods list of a shelf (the price in its display format).
QByteArray PriceTagTemplate();

} // namespace vorbel
