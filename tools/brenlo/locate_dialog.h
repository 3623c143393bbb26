#pragma once
// "定位": which field to search, for which value, and how.

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace plat {
class DbGrid;
} // namespace plat

namespace brenlo {

class LocateDialog : public QDialog {
public:
    // Offers the grid's visible columns by title; the grid's current column comes first chosen.
    explicit LocateDialog(const plat::DbGrid &grid, QWidget *parent = nullptr);

    // After OK: "L|field|value|case|partial" (flags "1"/"0"); otherwise "".
    QString resultText() const { return m_result; }

    QComboBox *cbxField = nullptr;
    QLineEdit *edtValue = nullptr;
    QCheckBox *chkCase = nullptr;
    QCheckBox *chkPartial = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    void btnOKClick();

    QString m_result;
};

} // namespace brenlo
