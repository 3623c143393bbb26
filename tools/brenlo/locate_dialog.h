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

    // After OK: "L|field|value|case|partial" (flags "1"/"0"); after "查找下一个" (or F3) the
    // same led by "N": the search goes on from the row after the current one. Otherwise "".
    QString resultText() const { return m_result; }

    QComboBox *cbxField = nullptr;
    QLineEdit *edtValue = nullptr;
    QCheckBox *chkCase = nullptr;
    QCheckBox *chkPartial = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnNext = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    void finish(const char *lead);

    QString m_result;
};

} // namespace brenlo
