// The entry of the report library. Everything it makes (dialogs, printers, writers) lives on
// CommPrn's stack and is gone when it returns, since the caller frees the library right after.

#include "quarrin.h"

#include "label_dialog.h"
#include "label_sheet.h"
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
#include <functional>

namespace quarrin {
namespace {

// Must run after the dialog is built, as it looks up the buttons and actions among the dialog's
// children.
void ReachByKeyboard(QPrintPreviewDialog &dialog)
{
    // The preview's tool buttons take no focus of their own: Tab reaches each of them here,
    // and Space or Enter presses it.
    for (QToolButton *button : dialog.findChildren<QToolButton *>())
        button->setFocusPolicy(Qt::StrongFocus);
    // The print action is recognised by its text, translated in Qt's own context and compared
    // without the & marks. A shortcut that is already set stays as it is.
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

// Without an application the result is null, and the dialogs open without a parent.
QWidget *parentWindow(plat::Application *app)
{
    return app ? app->activeOwner() : nullptr;
}

QString subtitleOf(const QString &text)
{
    return text == QLatin1String("0") ? QString() : text;
}

// The caller's default, when given, supplies the field hints even if loadOrDefault() returns
// another template. Returns 1 when the designer reports a save, otherwise 0.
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

// What is printed, however it goes out: its page, its title and how each page is drawn.
struct PrintJob {
    QPageLayout page;
    QString title;
    bool fullPage = false; // drawn from the paper's corner, not the printable area's
    // The preview may call this several times, so each call must draw the whole job from its first
    // page. Whatever it holds by reference must outlive the dialog.
    std::function<void(QPagedPaintDevice *)> render;
};

// A count of 0 or less leaves the printer's own number of copies, which is why PrnLabels can pass
// 0.
void setUp(QPrinter &printer, const PrintJob &job, int copies)
{
    printer.setFullPage(job.fullPage);
    printer.setPageLayout(job.page);
    printer.setDocName(job.title);
    if (copies > 0)
        printer.setCopyCount(copies);
}

// The preview draws whenever it is asked to; an error there is kept and raised once the
// dialog has closed, as no error may cross Qt's event loop.
int preview(const PrintJob &job, plat::Application *app, int copies)
{
    QPrinter printer(QPrinter::HighResolution);
    setUp(printer, job, copies);
    QPrintPreviewDialog dialog(&printer, parentWindow(app));
    dialog.setWindowTitle(QString::fromUtf8("打印预览 - ") + job.title);
    ReachByKeyboard(dialog);
    // Large enough for its whole tool bar and a readable page, within the screen.
    if (const QScreen *screen = dialog.screen())
        dialog.resize(QSize(960, 760).boundedTo(screen->availableGeometry().size() * 0.9));
    std::exception_ptr failure;
    // Runs while dialog.exec() is active, so the locals it holds by reference are still alive. A
    // later pass without an error does not clear a failure kept earlier.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter *target) {
        try {
            job.render(target);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    dialog.exec();
    if (failure)
        std::rethrow_exception(failure);
    // Tells that the preview was shown and closed, not that anything was printed.
    return 1;
}

int print(const PrintJob &job, plat::Application *app, int copies)
{
    QPrinter printer(QPrinter::HighResolution);
    setUp(printer, job, copies);
    QPrintDialog dialog(&printer, parentWindow(app));
    dialog.setWindowTitle(QString::fromUtf8("打印"));
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    // Unlike in preview(), the drawing starts after the dialog has closed and outside a Qt
    // callback, so its errors can go straight to the caller.
    job.render(&printer);
    return 1;
}

int exportPdf(const QString &name, const PrintJob &job, plat::Application *app)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString path = QFileDialog::getSaveFileName(parentWindow(app), QString::fromUtf8("导出PDF"),
                                                QDir(documents).filePath(name + QString::fromUtf8(".pdf")),
                                                QString::fromUtf8("PDF 文件 (*.pdf)"));
    if (path.isEmpty())
        return 0;
    // "labels" becomes "labels.pdf", while "labels.v2" already has a suffix and stays as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QString::fromUtf8(".pdf");
    QPdfWriter writer(path);
    // job.fullPage is not used here: for labels, the zero margins of the layout already put the
    // origin at the paper's corner.
    writer.setPageLayout(job.page);
    writer.setTitle(job.title);
    writer.setCreator(QString::fromUtf8("Quarrin"));
    job.render(&writer);
    return 1;
}

// The job refers to the renderer instead of copying it, so the renderer must live until the job is
// done; CommPrn holds it as a local for that time.
PrintJob reportJob(const ReportRenderer &renderer)
{
    return {ReportRenderer::pageLayout(renderer.reportTemplate()), renderer.reportTemplate().title, false,
            [&renderer](QPagedPaintDevice *device) { renderer.render(device); }};
}

} // namespace
} // namespace quarrin

// Kind 0 opens the designer, 1 previews, 2 prints and 3 writes a PDF; another kind raises.
// `number` is the count of copies for 1 and 2 and has no effect otherwise. `further1`, when given,
// must be the caller's default template as zero-terminated text. Returns 1 when the preview, print
// or export went through or the designer saved, and 0 when the user cancelled or saved nothing.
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
    // Checked before the renderer is made, so the default branch of the switch below stands for 3
    // alone.
    if (kind < 1 || kind > 3)
        throw plat::Error(QStringLiteral("报表打印方式不正确：%1").arg(kind));

    const ReportRenderer renderer(TemplateStore::forDataSets(first, second).loadOrDefault(name, first, second, callerDefault),
                                  first, second, subtitle);
    renderer.checkFields(); // before any window opens
    switch (kind) {
    case 1: return preview(reportJob(renderer), app, number);
    case 2: return print(reportJob(renderer), app, number);
    default: return exportPdf(name, reportJob(renderer), app);
    }
}

// Row numbers count from 0 and may repeat. A count of 0 is accepted, even with null `rowNumbers`,
// while a missing or closed data set raises. Returns 0 when a dialog is cancelled.
extern "C" QUARRIN_EXPORT int PrnLabels(plat::Application *app, const char *user, const char *labelTemplate,
                                        plat::DataList *rows, const int *rowNumbers, int rowCount, void *, void *)
{
    using namespace quarrin;
    plat::installQtTranslations();
    if (!rows || !rows->isOpen() || !labelTemplate || rowCount < 0 || (rowCount > 0 && !rowNumbers))
        throw plat::Error(QString::fromUtf8("没有要打印标签的数据"));
    const LabelTemplate labels = LabelTemplate::parse(QByteArray(labelTemplate));
    const LabelSheet sheet(labels, *rows, QVector<int>(rowNumbers, rowNumbers + rowCount)); // raises before any window
    // The dialog keeps a reference to the sheet, so the sheet has to be declared before it and
    // outlive it.
    LabelDialog dialog(sheet, QString::fromUtf8(user ? user : ""), parentWindow(app));
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    const LabelSize size = dialog.labelSize();
    const bool border = dialog.border();
    // The function holds sheet, size and border by reference, which works because these locals
    // outlast the calls below. Full page is on because the label grid is measured from the paper's
    // corner.
    const PrintJob job{LabelSheet::pageLayout(), labels.title, true,
                       [&](QPagedPaintDevice *device) { sheet.render(device, size, border); }};
    switch (dialog.action()) {
    case LabelDialog::Action::Preview: return preview(job, app, 0);
    case LabelDialog::Action::Print: return print(job, app, 0);
    case LabelDialog::Action::Pdf: return exportPdf(labels.title, job, app);
    case LabelDialog::Action::None: break;
    }
    return 0;
}
