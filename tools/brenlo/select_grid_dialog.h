#pragma once
// The row picker: the rows of a statement in a grid, with a search box that keeps only the rows
// holding the typed text (in any column, blind to case) as the user types.
//
// Enter chooses (in the search box as in the grid), so Enter does not move the focus here: the
// dialog gives Enter its own meaning, as a list dialog does.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;

namespace brenlo {

class SelectGridDialog : public QDialog {
public:
    // `rows`: the values of each row, one per title, in the order of the titles.
    SelectGridDialog(const QStringList &titles, const QVector<QVector<QVariant>> &rows, QWidget *parent = nullptr);

    // After a choice: "S|" and the first column's value of the chosen row; otherwise "".
    QString resultText() const { return m_result; }

    QLineEdit *edtSearch = nullptr;
    QTableView *tblRows = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    void searchChanged(const QString &typed);
    void updateButtons();
    void choose();

    QStandardItemModel *m_model = nullptr;
    QSortFilterProxyModel *m_shown = nullptr;
    QString m_result;
};

} // namespace brenlo
