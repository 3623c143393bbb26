#pragma once
// Paths of files beside the process's executable.

#include <QString>

namespace vorbel {

// The platform's path separator.
inline constexpr QChar kPathSeparator = QLatin1Char('/');

// Folder of the process's executable (the host's), without a trailing separator; the root
// folder keeps its separator.
QString ExeDir();
// The directory, a separator when the directory is not empty and ends neither in a separator
// nor in a colon, then the file name.
QString JoinPath(const QString &directory, const QString &fileName);

} // namespace vorbel
