/*
 * Edits a report template in a dialog while a preview draws the result with the same renderer that
 * lays out the printed report. Two row lists, one for header fields and one for table columns,
 * hold what the tables show. The tables are filled from these lists, and edits in the tables are
 * written back to them. The title, orientation, font size and footer live only in their controls.
 * Each edit ends in a preview refresh, which has the whole template put together again from lists
 * and controls and rendered. Saving hands that same assembled template to the store and closes the
 * dialog only if the store accepted it.
 */
#include "report_designer.h"

#include "report_renderer.h"

#include "platform/application.h"
#include "platform/data_list.h"
#include "platform/error.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quarrin {
namespace {

// Shared by the window title and the error boxes, so both carry the same caption.
const QString kCaption = QStringLiteral("报表设计");

// A null data set gives an empty list, which the constructor treats like a data set without
// fields: nothing is added and nothing is dropped.
QStringList fieldsOf(const plat::DataList *list)
{
    return list ? list->fieldNames() : QStringList();
}

// Ignores case, as the constructor's own comparisons do, so a template field "Name" matches a data
// set field "NAME" and is neither dropped nor listed twice.
bool containsField(const QStringList &fields, const QString &field)
{
    return fields.contains(field, Qt::CaseInsensitive);
}

// The field name carries the tick box and cannot be edited, because it is the key by which the row
// finds its data.
QTableWidgetItem *fieldItem(const QString &field, bool shown)
{
    auto *item = new QTableWidgetItem(field);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
    item->setData(Qt::AccessibleTextRole, field);
    return item;
}

// Captions and titles are free text, so this cell is editable and has no tick box.
QTableWidgetItem *textItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
    return item;
}

// Starts with no rows; the fill methods set the row count. Single selection of whole rows gives
// moveColumn one clear row to work on.
QTableWidget *makeTable(const QString &name, const QString &accessibleName, const QStringList &headings)
{
    auto *table = new QTableWidget(0, int(headings.size()));
    table->setObjectName(name);
    table->setAccessibleName(accessibleName);
    table->setHorizontalHeaderLabels(headings);
    table->verticalHeader()->setVisible(false);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

} // namespace

// The row lists must be complete before buildWindow, which fills both tables from them. The first
// preview comes last, when the controls it reads exist.
ReportDesigner::ReportDesigner(const QString &templateName, const ReportTemplate &report,
                               const plat::DataList *first, const plat::DataList *second, const QString &subtitle,
                               const TemplateStore &store, plat::Application *app, const FieldHints &hints,
                               QWidget *parent)
    : QDialog(parent), m_templateName(templateName), m_initial(report), m_first(first), m_second(second),
      m_subtitle(subtitle), m_store(store), m_app(app)
{
    setObjectName(QStringLiteral("ReportDesigner"));
    setWindowTitle(kCaption + QStringLiteral(" - ") + templateName);

    // Shown fields first, in the template's order, then the data set's other fields.
    const QStringList headerFields = fieldsOf(first);
    // Template entries come first and ticked, so the list order is also the print order.
    for (const HeaderField &h : report.header)
        m_headerRows << HeaderRow{h.field, h.caption, true};
    for (const QString &f : headerFields) {
        const bool listed = std::any_of(report.header.begin(), report.header.end(),
                                        [&](const HeaderField &h) { return h.field.compare(f, Qt::CaseInsensitive) == 0; });
        // A field the template does not use is added unticked, with a caption taken from the
        // hints. Opening a template therefore changes nothing in the printed report until the user
        // ticks something.
        if (!listed)
            m_headerRows << HeaderRow{f, hints.caption(f), false};
    }
    const QStringList columnFields = fieldsOf(second);
    for (const Column &c : report.columns)
        m_columnRows << ColumnRow{c, true};
    for (const QString &f : columnFields) {
        const bool listed = std::any_of(report.columns.begin(), report.columns.end(),
                                        [&](const Column &c) { return c.field.compare(f, Qt::CaseInsensitive) == 0; });
        // As for the header, but the hint supplies a whole column and is given the data set as
        // well as the field name.
        if (!listed)
            m_columnRows << ColumnRow{hints.column(second, f), false};
    }
    // A field the data set has lost cannot be shown: the designer drops it (a data set
    // without fields keeps them all).
    if (!headerFields.isEmpty())
        m_headerRows.removeIf([&](const HeaderRow &r) { return !containsField(headerFields, r.field); });
    // The two data sets are judged apart: with a null second one, the table columns all stay even
    // if header fields were dropped just before.
    if (!columnFields.isEmpty())
        m_columnRows.removeIf([&](const ColumnRow &r) { return !containsField(columnFields, r.column.field); });

    buildWindow();
    refreshPreview();
}

// Members are destroyed before the QDialog base deletes its child widgets. Without the explicit
// delete, m_printer would be gone while the preview widget still pointed to it. Deleting a child
// also takes it out of its parent, so it is not deleted twice.
ReportDesigner::~ReportDesigner()
{
    // The preview goes before the printer that it draws on.
    delete m_preview;
}

// Controls get their starting values and the tables their rows before the signals are connected at
// the end, so building the window sets off no preview refresh. The connections to the width and
// alignment editors are the exception: fillColumnTable makes them, because it makes those editors
// anew each time.
void ReportDesigner::buildWindow()
{
    auto *outer = new QVBoxLayout(this);
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    outer->addWidget(splitter, 1);

    auto *editor = new QWidget(splitter);
    auto *column = new QVBoxLayout(editor);
    column->setContentsMargins(0, 0, 0, 0);

    auto *page = new QGroupBox(QStringLiteral("页面"), editor);
    auto *form = new QFormLayout(page);
    edtTitle = new QLineEdit(m_initial.title, page);
    edtTitle->setObjectName(QStringLiteral("edtTitle"));
    form->addRow(QStringLiteral("标题："), edtTitle);
    cbOrientation = new QComboBox(page);
    cbOrientation->setObjectName(QStringLiteral("cbOrientation"));
    // Each entry carries its enum value as data, and currentTemplate reads that instead of the
    // index or the visible text.
    cbOrientation->addItem(QStringLiteral("纵向"), int(QPageLayout::Portrait));
    cbOrientation->addItem(QStringLiteral("横向"), int(QPageLayout::Landscape));
    cbOrientation->setCurrentIndex(m_initial.orientation == QPageLayout::Landscape ? 1 : 0);
    form->addRow(QStringLiteral("纸张方向："), cbOrientation);
    spnFontSize = new QSpinBox(page);
    spnFontSize->setObjectName(QStringLiteral("spnFontSize"));
    // The range is set before the value, because a spin box forces a value into the range it has
    // at that moment.
    spnFontSize->setRange(ReportTemplate::kMinFontSize, ReportTemplate::kMaxFontSize);
    spnFontSize->setSuffix(QStringLiteral(" 磅"));
    spnFontSize->setValue(m_initial.fontSize);
    form->addRow(QStringLiteral("字号："), spnFontSize);
    chkFooter = new QCheckBox(QStringLiteral("表尾显示记录数和打印日期"), page);
    chkFooter->setObjectName(QStringLiteral("chkFooter"));
    chkFooter->setChecked(m_initial.showFooter);
    form->addRow(chkFooter);
    column->addWidget(page);

    auto *headerBox = new QGroupBox(QStringLiteral("表头字段"), editor);
    auto *headerColumn = new QVBoxLayout(headerBox);
    tblHeader = makeTable(QStringLiteral("tblHeader"), QStringLiteral("表头字段"),
                          {QStringLiteral("字段"), QStringLiteral("标题")});
    headerColumn->addWidget(tblHeader);
    column->addWidget(headerBox, 1);

    auto *columnBox = new QGroupBox(QStringLiteral("表格列"), editor);
    auto *columnColumn = new QVBoxLayout(columnBox);
    tblColumns = makeTable(QStringLiteral("tblColumns"), QStringLiteral("表格列"),
                           {QStringLiteral("字段"), QStringLiteral("标题"), QStringLiteral("宽度"), QStringLiteral("对齐")});
    columnColumn->addWidget(tblColumns);
    auto *moves = new QHBoxLayout;
    btnUp = new QPushButton(QStringLiteral("上移"), columnBox);
    btnUp->setObjectName(QStringLiteral("btnUp"));
    btnDown = new QPushButton(QStringLiteral("下移"), columnBox);
    btnDown->setObjectName(QStringLiteral("btnDown"));
    moves->addWidget(btnUp);
    moves->addWidget(btnDown);
    moves->addStretch(1);
    columnColumn->addLayout(moves);
    column->addWidget(columnBox, 2);

    // The preview widget draws through this printer but does not own it, so it must exist before
    // the widget and outlive it.
    m_printer = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
    m_printer->setOutputFormat(QPrinter::PdfFormat); // the preview never prints
    m_preview = new QPrintPreviewWidget(m_printer.get(), splitter);
    m_preview->setObjectName(QStringLiteral("previewWidget"));
    m_preview->setAccessibleName(QStringLiteral("预览"));
    m_preview->setZoomMode(QPrintPreviewWidget::FitToWidth);
    splitter->addWidget(editor);
    splitter->addWidget(m_preview);
    splitter->setStretchFactor(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnSave = new QPushButton(QStringLiteral("保存"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    outer->addLayout(buttons);

    // Needs the two tables and the row lists, both ready at this point.
    fillHeaderTable();
    fillColumnTable();
    resize(1000, 680);

    connect(edtTitle, &QLineEdit::textChanged, this, &ReportDesigner::refreshPreview);
    connect(cbOrientation, &QComboBox::currentIndexChanged, this, &ReportDesigner::refreshPreview);
    connect(spnFontSize, &QSpinBox::valueChanged, this, &ReportDesigner::refreshPreview);
    connect(chkFooter, &QCheckBox::toggled, this, &ReportDesigner::refreshPreview);
    connect(tblHeader, &QTableWidget::cellChanged, this, &ReportDesigner::headerEdited);
    connect(tblColumns, &QTableWidget::cellChanged, this, &ReportDesigner::columnEdited);
    connect(btnUp, &QPushButton::clicked, this, [this] { moveColumn(-1); });
    connect(btnDown, &QPushButton::clicked, this, [this] { moveColumn(1); });
    connect(btnSave, &QPushButton::clicked, this, &ReportDesigner::save);
    connect(btnCancel, &QPushButton::clicked, this, &ReportDesigner::reject);
    // The widget asks for its pages here each time it is updated, and a new renderer reads the
    // controls and data sets as they are now. The renderer raises plat::Error, for instance for a
    // field the data set lacks. That must be caught here, since an exception may not pass out
    // through Qt's signal delivery.
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter *printer) {
        try {
            ReportRenderer(currentTemplate(), m_first, m_second, m_subtitle).render(printer);
        } catch (const plat::Error &e) {
            showError(e.message());
        }
    });
}

void ReportDesigner::fillHeaderTable()
{
    m_filling = true;
    tblHeader->setRowCount(int(m_headerRows.size()));
    for (int r = 0; r < m_headerRows.size(); ++r) {
        tblHeader->setItem(r, 0, fieldItem(m_headerRows.at(r).field, m_headerRows.at(r).shown));
        tblHeader->setItem(r, 1, textItem(m_headerRows.at(r).caption));
    }
    m_filling = false;
}

// Runs once at the start and again after each move, when cellChanged is already connected. The
// m_filling flag makes columnEdited ignore the signals from setItem, which would otherwise redraw
// the preview for every cell.
void ReportDesigner::fillColumnTable()
{
    m_filling = true;
    // The old editors go later (the view deletes them on its own time): until then they must
    // neither be found by name nor edit anything.
    for (int r = 0; r < tblColumns->rowCount(); ++r) {
        // Columns 2 and 3 hold the width and alignment editors, which are widgets and not items.
        for (int c = 2; c <= 3; ++c) {
            if (QWidget *old = tblColumns->cellWidget(r, c)) {
                old->setObjectName(QString());
                // Cuts only the connections to this dialog, which are the lambdas below; the
                // table's own ties to the widget stay.
                disconnect(old, nullptr, this, nullptr);
            }
        }
    }
    tblColumns->setRowCount(int(m_columnRows.size()));
    for (int r = 0; r < m_columnRows.size(); ++r) {
        const Column &c = m_columnRows.at(r).column;
        tblColumns->setItem(r, 0, fieldItem(c.field, m_columnRows.at(r).shown));
        tblColumns->setItem(r, 1, textItem(c.title));

        auto *width = new QDoubleSpinBox;
        // The field name makes the object name distinct per column and independent of the row's
        // position.
        width->setObjectName(QStringLiteral("width_") + c.field);
        width->setAccessibleName(c.field + QStringLiteral(" 宽度"));
        width->setRange(ReportTemplate::kMinWidthMm, ReportTemplate::kMaxWidthMm);
        width->setDecimals(1);
        width->setSuffix(QStringLiteral(" mm"));
        // The box rounds to one decimal: a template width of 12.34 shows as 12.3. As the signal is
        // connected only afterwards, the row keeps 12.34 until the user changes the box.
        width->setValue(c.widthMm);
        tblColumns->setCellWidget(r, 2, width);
        // The field name is copied into the lambda, because c refers into m_columnRows, whose
        // entries change places in moveColumn. The row is then looked up by name.
        connect(width, &QDoubleSpinBox::valueChanged, this, [this, field = c.field](double value) {
            for (ColumnRow &row : m_columnRows)
                if (row.column.field == field)
                    row.column.widthMm = value;
            refreshPreview();
        });

        auto *align = new QComboBox;
        align->setObjectName(QStringLiteral("align_") + c.field);
        align->setAccessibleName(c.field + QStringLiteral(" 对齐"));
        align->addItem(QStringLiteral("左"), int(Align::Left));
        align->addItem(QStringLiteral("中"), int(Align::Center));
        align->addItem(QStringLiteral("右"), int(Align::Right));
        // Set before the connection below, so showing the stored alignment does not count as an
        // edit.
        align->setCurrentIndex(align->findData(int(c.align)));
        tblColumns->setCellWidget(r, 3, align);
        connect(align, &QComboBox::currentIndexChanged, this, [this, align, field = c.field] {
            for (ColumnRow &row : m_columnRows)
                if (row.column.field == field)
                    row.column.align = Align(align->currentData().toInt());
            refreshPreview();
        });
    }
    m_filling = false;
}

// Column 0 carries the tick and column 1 the caption. Table rows and list entries share the same
// index, so the table must not be sorted or refilled without the list.
void ReportDesigner::headerEdited(int row, int column)
{
    if (m_filling || row < 0 || row >= m_headerRows.size())
        return;
    if (column == 0)
        m_headerRows[row].shown = tblHeader->item(row, 0)->checkState() == Qt::Checked;
    else if (column == 1)
        m_headerRows[row].caption = tblHeader->item(row, 1)->text();
    refreshPreview();
}

// Handles the tick and the title only. Width and alignment come through the editors' own signals,
// since cell widgets do not raise cellChanged.
void ReportDesigner::columnEdited(int row, int column)
{
    if (m_filling || row < 0 || row >= m_columnRows.size())
        return;
    if (column == 0)
        m_columnRows[row].shown = tblColumns->item(row, 0)->checkState() == Qt::Checked;
    else if (column == 1)
        m_columnRows[row].column.title = tblColumns->item(row, 1)->text();
    refreshPreview();
}

// With three columns, moving the last one down gives row 2, target 3, and nothing happens; with no
// current row, currentRow is -1 and the method returns too. Unticked columns count as positions,
// so passing one leaves the printed order as it was.
void ReportDesigner::moveColumn(int delta)
{
    const int row = tblColumns->currentRow();
    const int target = row + delta;
    if (row < 0 || target < 0 || target >= m_columnRows.size())
        return;
    // The list is changed first and the table rebuilt from it, which also brings the editors into
    // the new order.
    m_columnRows.swapItemsAt(row, target);
    fillColumnTable();
    // The selection follows the moved column, so repeated clicks carry the same one further.
    tblColumns->setCurrentCell(target, 0);
    refreshPreview();
}

// Preview and save both use this, so what is stored is what the preview was drawn from. Unticked
// rows are left out, and with them any caption, title or width the user gave them.
ReportTemplate ReportDesigner::currentTemplate() const
{
    ReportTemplate t;
    t.title = edtTitle->text();
    t.orientation = QPageLayout::Orientation(cbOrientation->currentData().toInt());
    t.fontSize = spnFontSize->value();
    t.showFooter = chkFooter->isChecked();
    for (const HeaderRow &r : m_headerRows)
        if (r.shown)
            t.header << HeaderField{r.field, r.caption};
    for (const ColumnRow &r : m_columnRows)
        if (r.shown)
            t.columns << r.column;
    return t;
}

int ReportDesigner::previewPageCount() const
{
    return m_preview->pageCount();
}

void ReportDesigner::refreshPreview()
{
    if (!m_preview)
        return;
    // The layout must be set before the update: the renderer takes paper size and orientation from
    // the device it draws on, not from the template.
    m_printer->setPageLayout(ReportRenderer::pageLayout(currentTemplate()));
    // Makes the widget emit paintRequested, which does the drawing.
    m_preview->updatePreview();
}

// Only a successful write sets m_saved and closes the dialog, so an accepted dialog means a stored
// template.
void ReportDesigner::save()
{
    try {
        m_store.save(m_templateName, currentTemplate());
    } catch (const plat::Error &e) {
        // The edits stay on screen, so the user can try again or give up.
        showError(e.message());
        return;
    }
    m_saved = true;
    accept();
}

// The application object may be null, in which case Qt's own message box is used with this dialog
// as parent.
void ReportDesigner::showError(const QString &text)
{
    if (m_app)
        m_app->messageBox(text, kCaption, plat::MB_ICONERROR);
    else
        QMessageBox::critical(this, kCaption, text);
}

} // namespace quarrin
