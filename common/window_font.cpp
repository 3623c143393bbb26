#include "window_font.h"

#include <QStringList>

namespace vorbel {

QFont WindowFont(int pixelSize)
{
    // Qt's font cache keeps the families of every font it has met for the life of the process,
    // and the host unloads this library when its window closes: the names are made at run time,
    // never pointing into the library's read-only data as literals would.
    static const char *const families[] = {"宋体", "SimSun", "WenQuanYi Zen Hei"};
    QStringList names;
    for (const char *family : families)
        names << QString::fromUtf8(family);
    QFont f;
    f.setFamilies(names);
    f.setPixelSize(pixelSize);
    return f;
}

} // namespace vorbel
