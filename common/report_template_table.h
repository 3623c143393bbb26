#pragma once
// The report templates stored in table xtprnreport, as the template chooser lists them: the
// common services' one statement, sent over LibraryConnection. Errors pass on to the caller.

#include <QStringList>

namespace vorbel {

class ReportTemplateTable {
public:
    // The names (RptName) of the templates of the report `baseName`: the base name followed by
    // exactly two characters, in ascending order of the name. The pattern is bound as a value,
    // so nothing in a base name ends it; "%" and "_" in it keep their pattern meaning.
    static QStringList storedNames(const QString &baseName);
};

} // namespace vorbel
