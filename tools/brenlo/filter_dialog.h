#pragma once
// "过滤": up to three conditions, joined by 并且/或者, shown as a filter expression that can also
// be edited directly.

#include "filter_builder.h"

#include <QDialog>
#include <QList>
#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace plat {
class DbGrid;
} // namespace plat

namespace brenlo {

class FilterDialog : public QDialog {
public:
    static constexpr int kRows = 3;

    // Offers the grid's visible columns; the expression starts as the list's filter when its
    // filtering is on.
    explicit FilterDialog(const plat::DbGrid &grid, QWidget *parent = nullptr);

    // After OK: "F|" and the expression text; after "清除过滤": "F|"; otherwise "".
    QString resultText() const { return m_result; }
    // The conditions as the rows hold them.
    QList<FilterCondition> conditions() const;

    struct ConditionRow {
        QComboBox *join = nullptr; // none on the first row
        QComboBox *field = nullptr;
        QComboBox *op = nullptr;
        QLineEdit *value = nullptr;
    };
    ConditionRow rows[kRows];
    QLineEdit *edtExpression = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnClear = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    // Any change of a row writes the expression anew (replacing what was typed into it).
    void rowsChanged();
    void finish(const QString &expression);

    QString m_result;
};

} // namespace brenlo
