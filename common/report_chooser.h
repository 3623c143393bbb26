#pragma once
// The report template chooser: a small modal dialog with a radio group of template names.
//
// Use it through ChooseReportTemplate; the dialog reads the stored templates from table
// xtprnreport (ReportTemplateTable) and reports a failing read through the general error
// report. User-interface thread only.

#include <QDialog>
#include <QList>
#include <QString>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace vorbel {

// Mode 0: the six design names of the base name; mode 1: the templates stored under it in
// table xtprnreport. True with the chosen name in `templateName` when the user chose one;
// false (the out text unchanged) otherwise.
bool ChooseReportTemplate(int mode, const QString &reportBaseName, QString &templateName);

class TfrmSelfrRpt : public QDialog {
    Q_OBJECT
public:
    // The height of the caption bar and borders of the system that the dialog was designed on:
    // its outer height is the client height plus this.
    static constexpr int kFrameHeight = 116 - 89;

    explicit TfrmSelfrRpt(QWidget *parent = nullptr);

    QPushButton *dxButton1 = nullptr; // "确定"
    QPushButton *dxButton2 = nullptr; // "取消"
    QGroupBox *rGroupList = nullptr;  // "选择模板", one radio entry per template name
    QString SavedCaption;
    QString RptBaseName;
    qint32 ChooseMode = 0;

    // The entries of rGroupList in order, and the index of the selected one (-1: none).
    QStringList entries() const;
    int itemIndex() const;
    // The dialog's height with its frame, as the designed sizes count it.
    int outerHeight() const { return height() + kFrameHeight; }

    // Fills the list for ChooseMode and RptBaseName; runs on every show.
    void FormShow();
    void rGroupListClick();
    void dxButton1Click();
    void dxButton2Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void clearEntries();
    void addEntry(const QString &name);
    void setOuterHeight(int height);

    QButtonGroup *m_entries = nullptr;
    QList<QRadioButton *> m_buttons;
};

} // namespace vorbel
