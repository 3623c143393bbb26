// The bridge to the report-printing library "Quarrin.dll" (entry CommPrn).

#include "bridges.h"

#include "message_boxes.h"
#include "report_chooser.h"

#include "host_link/current_application.h"
#include "platform/error.h"
#include "platform/library_loader.h"
#include "tools/quarrin/quarrin.h"

#include <QByteArray>

namespace vorbel {

void RunReport(int kind, const QString &text, const QString &reportBaseName, int number,
               plat::DataList *firstDataSet, plat::DataList *secondDataSet, const std::array<void *, 8> &further)
{
    plat::Library library;
    if (!library.load(QStringLiteral("Quarrin.dll"))) {
        ErrorBox(QStringLiteral("DLL文件打开失败，请查找！"));
        return;
    }
    // Freed on every way out, also when a box or the chooser fails.
    struct FreeOnExit {
        plat::Library &library;
        ~FreeOnExit() { library.free(); }
    } freeOnExit{library};

    const auto commPrn = library.resolveAs<CommPrnFunction>("CommPrn");
    if (!commPrn) {
        ErrorBox(QStringLiteral("函数打开失败，请查找！"));
        return;
    }

    QString templateName;
    if (!ChooseReportTemplate(kind == 0 ? 0 : 1, reportBaseName, templateName))
        return;

    const QByteArray textUtf8 = text.toUtf8();
    const QByteArray nameUtf8 = templateName.toUtf8();
    QString failure;
    bool failed = false;
    try {
        commPrn(kind, currentApplication(), textUtf8.constData(), nameUtf8.constData(), number, firstDataSet,
                secondDataSet, further[0], further[1], further[2], further[3], further[4], further[5], further[6],
                further[7]);
    } catch (...) {
        // The error object was made by the library's code, which goes with the library: keep
        // its message and raise it anew once the library is freed.
        failure = plat::messageOf(std::current_exception());
        failed = true;
    }
    if (failed) {
        library.free();
        throw plat::Error(failure);
    }
}

} // namespace vorbel
