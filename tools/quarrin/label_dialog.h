#pragma once
// The dialog in which the user prints labels: the label size (sizes of A4 label sheets and of
// plain paper, or a size of the user's own), whether cutting lines are printed, what that
// gives (labels per page, pages, or why the labels do not fit), and the way out: preview,
// print, or a PDF file. The choice is remembered per user and per kind of label, in the
// workstation's settings file of window layouts (plat::WindowLayout::settingsFile()).

#include "label_sheet.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace quarrin {

class LabelDialog : public QDialog {
    Q_OBJECT
public:
    enum class Action { None, Preview, Print, Pdf };

    LabelDialog(const LabelSheet &sheet, const QString &user, QWidget *parent = nullptr);

    Action action() const { return m_action; }
    LabelSize labelSize() const;
    bool border() const;

    QComboBox *cmbSize = nullptr;
    QDoubleSpinBox *spnWidth = nullptr;
    QDoubleSpinBox *spnHeight = nullptr;
    QCheckBox *chkBorder = nullptr;
    QLabel *lblFit = nullptr;
    QPushButton *btnPreview = nullptr;
    QPushButton *btnPrint = nullptr;
    QPushButton *btnPdf = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    void sizeChosen();
    void showFit();
    void choose(Action action);
    QString settingsGroup() const;
    void recall();
    void remember() const;

    const LabelSheet &m_sheet;
    QString m_user;
    QVector<LabelSize> m_presets;
    Action m_action = Action::None;
};

} // namespace quarrin
