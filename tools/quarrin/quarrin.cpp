// The entry of the report library. Everything it makes (dialogs, printers, writers) lives on
// CommPrn's stack and is gone when it returns, since the caller frees the library right after.

#include "quarrin.h"

#include "report_designer.h"
#include "report_renderer.h"
#include "report_template.h"

#include "platform/error.h"
#include "platform/qt_translations.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QAction>
#include <QCoreApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QToolButton>

#include <exception>

namespace quarrin {
namespace {

void ReachByKeyboard(QPrintPreviewDialog &dialog)
{
    // The preview's tool buttons take no focus of their own: Tab reaches each of them here,
    // and Space or Enter presses it.
    for (QToolButton *button : dialog.findChildren<QToolButton *>())
        button->setFocusPolicy(Qt::StrongFocus);
    const QString printText = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    for (QAction *action : dialog.findChildren<QAction *>()) {
        if (action->text().remove(QLatin1Char('&')) == QString(printText).remove(QLatin1Char('&'))
            && action->shortcut().isEmpty()) {
            action->setShortcut(QKeySequence::Print);
            action->setShortcutContext(Qt::WindowShortcut);
            action->setToolTip(action->text() + QStringLiteral(" (") + QKeySequence(QKeySequence::Print).toString(QKeySequence::NativeText) + QLatin1Char(')'));
        }
    }
}

QWidget *parentWindow(plat::Application *app)
{
    return app ? app->activeOwner() : nullptr;
}

QString subtitleOf(const QString &text)
{
    return text == QLatin1String("0") ? QString() : text;
}

int design(const QString &name, plat::Application *app, const QString &subtitle, const plat::DataList *first,
           const plat::DataList *second, const std::optional<ReportTemplate> &callerDefault)
{
    const TemplateStore store = TemplateStore::forDataSets(first, second);
    const ReportTemplate report = store.loadOrDefault(name, first, second, callerDefault);
    ReportDesigner designer(name, report, first, second, subtitle, store, app,
                            FieldHints(callerDefault ? *callerDefault : report), parentWindow(app));
    designer.exec();
    return designer.saved() ? 1 : 0;
}

// The preview draws whenever it is asked to; an error there is kept and raised once the
// dialog has closed, as no error may cross Qt's event loop.
int preview(const ReportRenderer &renderer, plat::Application *app, int copies)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(ReportRenderer::pageLayout(renderer.reportTemplate()));
    printer.setDocName(renderer.reportTemplate().title);
    if (copies > 0)
        printer.setCopyCount(copies);
    QPrintPreviewDialog dialog(&printer, parentWindow(app));
    dialog.setWindowTitle(QStringLiteral("打印预览 - ") + renderer.reportTemplate().title);
    ReachByKeyboard(dialog);
    // Large enough for its whole tool bar and a readable page, within the screen.
    if (const QScreen *screen = dialog.screen())
        dialog.resize(QSize(960, 760).boundedTo(screen->availableGeometry().size() * 0.9));
    std::exception_ptr failure;
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter *target) {
        try {
            renderer.render(target);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    dialog.exec();
    if (failure)
        std::rethrow_exception(failure);
    return 1;
}

int print(const ReportRenderer &renderer, plat::Application *app, int copies)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(ReportRenderer::pageLayout(renderer.reportTemplate()));
    printer.setDocName(renderer.reportTemplate().title);
    if (copies > 0)
        printer.setCopyCount(copies);
    QPrintDialog dialog(&printer, parentWindow(app));
    dialog.setWindowTitle(QStringLiteral("打印"));
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    renderer.render(&printer);
    return 1;
}

int exportPdf(const QString &name, const ReportRenderer &renderer, plat::Application *app)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString path = QFileDialog::getSaveFileName(parentWindow(app), QStringLiteral("导出PDF"),
                                                QDir(documents).filePath(name + QStringLiteral(".pdf")),
                                                QStringLiteral("PDF 文件 (*.pdf)"));
    if (path.isEmpty())
        return 0;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    QPdfWriter writer(path);
    writer.setPageLayout(ReportRenderer::pageLayout(renderer.reportTemplate()));
    writer.setTitle(renderer.reportTemplate().title);
    writer.setCreator(QStringLiteral("Quarrin"));
    renderer.render(&writer);
    return 1;
}

} // namespace
} // namespace quarrin

extern "C" QUARRIN_EXPORT int CommPrn(int kind, plat::Application *app, const char *text, const char *templateName,
                                      int number, plat::DataList *first, plat::DataList *second, void *further1,
                                      void *, void *, void *, void *, void *, void *, void *)
{
    using namespace quarrin;
    plat::installQtTranslations(); // Qt's print, preview and file dialogs in the users' language
    const QString name = QString::fromUtf8(templateName ? templateName : "");
    const QString subtitle = subtitleOf(QString::fromUtf8(text ? text : ""));
    TemplateStore::checkName(name);
    std::optional<ReportTemplate> callerDefault;
    if (further1)
        callerDefault = ReportTemplate::parse(QByteArray(static_cast<const char *>(further1)),
                                              QStringLiteral("默认模板"));
    if (kind == 0)
        return design(name, app, subtitle, first, second, callerDefault);
    if (kind < 1 || kind > 3)
        throw plat::Error(QStringLiteral("报表打印方式不正确：%1").arg(kind));

    const ReportRenderer renderer(TemplateStore::forDataSets(first, second).loadOrDefault(name, first, second, callerDefault),
                                  first, second, subtitle);
    renderer.checkFields(); // before any window opens
    switch (kind) {
    case 1: return preview(renderer, app, number);
    case 2: return print(renderer, app, number);
    default: return exportPdf(name, renderer, app);
    }
}
