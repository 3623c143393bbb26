// The bridge to the report-printing library "Quarrin.dll" (entry CommPrn).

#include "bridges.h"

#include "message_boxes.h"
#include "report_chooser.h"

#include "host_link/current_application.h"
#include "platform/error.h"
#include "platform/library_loader.h"
#include "tools/quarrin/quarrin.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

namespace vorbel {

QByteArray ReportDefaults::toTemplateJson() const
{
    QJsonArray headerFields;
    for (const ReportField &f : header)
        headerFields.append(QJsonObject{{QStringLiteral("field"), f.field}, {QStringLiteral("caption"), f.caption}});
    QJsonArray tableColumns;
    for (const ReportField &f : columns)
        tableColumns.append(QJsonObject{{QStringLiteral("field"), f.field},
                                        {QStringLiteral("title"), f.caption},
                                        {QStringLiteral("width"), f.widthMm},
                                        {QStringLiteral("align"), f.alignRight ? QStringLiteral("right") : QStringLiteral("left")}});
    return QJsonDocument(QJsonObject{{QStringLiteral("format"), 1},
                                     {QStringLiteral("title"), title},
                                     {QStringLiteral("header"), headerFields},
                                     {QStringLiteral("columns"), tableColumns}})
        .toJson(QJsonDocument::Compact);
}

namespace {

// Loads the report library, resolves `entry` and hands it to `call`; the library is freed on
// every way out. A missing library or entry gets its box and nothing is called. An error that
// the library's code raises is raised anew once the library is freed: its object goes with
// the library, so only its message is kept.
void withReportEntry(const char *entry, const std::function<void(void *)> &call)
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

    void *function = library.resolve(entry);
    if (!function) {
        ErrorBox(QStringLiteral("函数打开失败，请查找！"));
        return;
    }
    QString failure;
    bool failed = false;
    try {
        call(function);
    } catch (...) {
        failure = plat::messageOf(std::current_exception());
        failed = true;
    }
    if (failed) {
        library.free();
        throw plat::Error(failure);
    }
}

} // namespace

void RunReport(int kind, const QString &text, const QString &reportBaseName, int number,
               plat::DataList *firstDataSet, plat::DataList *secondDataSet, const std::array<void *, 8> &further,
               const ReportDefaults &defaults)
{
    withReportEntry("CommPrn", [&](void *entry) {
        QString templateName;
        if (!ChooseReportTemplate(kind == 0 ? 0 : 1, reportBaseName, templateName))
            return;
        const QByteArray textUtf8 = text.toUtf8();
        const QByteArray nameUtf8 = templateName.toUtf8();
        const QByteArray defaultTemplate = defaults.isEmpty() ? QByteArray() : defaults.toTemplateJson();
        void *first = further[0];
        if (!first && !defaultTemplate.isEmpty())
            first = const_cast<char *>(defaultTemplate.constData());
        const auto commPrn = reinterpret_cast<CommPrnFunction>(entry);
        commPrn(kind, currentApplication(), textUtf8.constData(), nameUtf8.constData(), number, firstDataSet,
                secondDataSet, first, further[1], further[2], further[3], further[4], further[5], further[6], further[7]);
    });
}

void PrintLabels(const QByteArray &labelTemplate, plat::DataList *list, const QList<int> &rows, const QString &user)
{
    withReportEntry("PrnLabels", [&](void *entry) {
        const QByteArray userUtf8 = user.toUtf8();
        const QVector<int> numbers(rows.begin(), rows.end());
        const auto prnLabels = reinterpret_cast<PrnLabelsFunction>(entry);
        prnLabels(currentApplication(), userUtf8.constData(), labelTemplate.constData(), list, numbers.constData(),
                  int(numbers.size()), nullptr, nullptr);
    });
}

} // namespace vorbel
