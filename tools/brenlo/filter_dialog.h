#pragma once
// "过滤": up to three conditions, joined by 并且/或者. What the conditions will filter is shown in
// words (never in the filter syntax). A value that a number column cannot be compared with is
// refused with a message, and the dialog stays open at that value. Reopened on a list that the
// dialog filtered, it shows the conditions it set; on a list filtered otherwise it keeps that
// filter until a condition is changed.

#include "filter_builder.h"

#include <QDialog>
#include <QList>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace plat {
class Application;
class DbGrid;
} // namespace plat

namespace brenlo {

class FilterDialog : public QDialog {
public:
    static constexpr int kRows = 3;

    // Offers the grid's visible columns. Messages go through `application`.
    FilterDialog(plat::DbGrid &grid, plat::Application *application, QWidget *parent = nullptr);

    // After OK: "F|" and the expression text; after "清除过滤": "F|"; otherwise "".
    QString resultText() const { return m_result; }
    // The conditions as the rows hold them.
    QList<FilterCondition> conditions() const;
    // The filter expression that OK sets.
    QString expression() const;

    struct ConditionRow {
        QComboBox *join = nullptr; // none on the first row
        QComboBox *field = nullptr;
        QComboBox *op = nullptr;
        QLineEdit *value = nullptr;
    };
    ConditionRow rows[kRows];
    QLabel *lblExpression = nullptr; // the filter in words
    QPushButton *btnOK = nullptr;
    QPushButton *btnClear = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    void rowsChanged();
    void showExpression();
    // The first row whose value its number column cannot take: its message, focus there.
    bool checkValues();
    void btnOKClick();
    void finish(const QString &expression, bool keepRows);
    QString titleOf(const QString &field) const;

    plat::DbGrid &m_grid;
    plat::Application *m_application;
    QString m_listFilter; // the list's filter when the dialog opened ("" when off)
    bool m_rowsHold = false; // the rows say what is filtered (changed, or set by this dialog)
    QString m_result;
};

} // namespace brenlo
