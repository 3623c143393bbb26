#pragma once
// The designer "报表设计 - <template>": edits a report template (title, paper orientation,
// font size, footer line, the header fields of the first data set, the table columns of the
// second with their titles, widths, order and alignment) beside a live print preview, and
// "保存" writes it to the template store.
//
// Every field of the two data sets is listed; a ticked one is shown. Fields of the template
// that the data sets do not have (a data set without fields) stay as they are.

#include "report_template.h"

#include <QDialog>
#include <QString>
#include <QVector>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPrintPreviewWidget;
class QPrinter;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace plat {
class Application;
class DataList;
} // namespace plat

namespace quarrin {

class ReportDesigner : public QDialog {
    Q_OBJECT
public:
    // Messages (a failed save) go through `app`'s message box, or a plain one without it.
    ReportDesigner(const QString &templateName, const ReportTemplate &report, const plat::DataList *first,
                   const plat::DataList *second, const QString &subtitle, const TemplateStore &store,
                   plat::Application *app, const FieldHints &hints = FieldHints(), QWidget *parent = nullptr);
    ~ReportDesigner() override;

    // The template as the controls show it now.
    ReportTemplate currentTemplate() const;
    // True once "保存" has written the template.
    bool saved() const { return m_saved; }
    // Pages of the preview as last drawn.
    int previewPageCount() const;

private:
    struct HeaderRow {
        QString field;
        QString caption;
        bool shown = false;
    };
    struct ColumnRow {
        Column column;
        bool shown = false;
    };

    void buildWindow();
    void fillHeaderTable();
    void fillColumnTable();
    void headerEdited(int row, int column);
    void columnEdited(int row, int column);
    void moveColumn(int delta);
    void refreshPreview();
    void save();
    void showError(const QString &text);

    QString m_templateName;
    ReportTemplate m_initial;
    const plat::DataList *m_first;
    const plat::DataList *m_second;
    QString m_subtitle;
    TemplateStore m_store;
    plat::Application *m_app;
    bool m_saved = false;
    bool m_filling = false; // tables being refilled: their signals are not edits

    QVector<HeaderRow> m_headerRows;
    QVector<ColumnRow> m_columnRows;

    QLineEdit *edtTitle = nullptr;
    QComboBox *cbOrientation = nullptr;
    QSpinBox *spnFontSize = nullptr;
    QCheckBox *chkFooter = nullptr;
    QTableWidget *tblHeader = nullptr;
    QTableWidget *tblColumns = nullptr;
    QPushButton *btnUp = nullptr;
    QPushButton *btnDown = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnCancel = nullptr;
    std::unique_ptr<QPrinter> m_printer;
    QPrintPreviewWidget *m_preview = nullptr;
};

} // namespace quarrin
