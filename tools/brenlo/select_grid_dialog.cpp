/*
 * Shows rows of values in a table that narrows as the user types, and returns the first column of
 * the chosen row. The values are copied as text into m_model; m_shown filters them and the table
 * works on m_shown, so a table index must be mapped back before m_model is read with it. Typing
 * runs searchChanged(), which filters, looks after the current row and refreshes the OK button.
 * The OK button and a double click both end in choose(), which stores the result and accepts.
 */
#include "select_grid_dialog.h"

#include "tool_dialog.h"
#include "tool_text.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>

namespace brenlo {
namespace {
// The search box hands the keys that move through rows to the grid, so the user can type and
// pick without leaving the box.
class SearchBox : public QLineEdit {
public:
    SearchBox(QWidget *rows, QWidget *parent) : QLineEdit(parent), m_rows(rows) {}

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // The table moves its current row while the focus stays in the box. Returning
            // afterwards keeps the line edit from handling the same key.
            QApplication::sendEvent(m_rows, event);
            return;
        default:
            QLineEdit::keyPressEvent(event);
        }
    }

private:
    // Borrowed, not owned: the table must exist before the box is built and while keys can reach
    // it.
    QWidget *m_rows;
};
} // namespace

SelectGridDialog::SelectGridDialog(const QStringList &titles, const QVector<QVector<QVariant>> &rows, QWidget *parent)
    : QDialog(parent)
{
    SetUpToolDialog(*this, text("frmSelectGrid"), text("选择"));

    m_model = new QStandardItemModel(int(rows.size()), int(titles.size()), this);
    m_model->setHorizontalHeaderLabels(titles);
    for (int r = 0; r < rows.size(); ++r) {
        // Rows may differ in length from the titles: with 3 titles, a row of 2 values leaves its
        // last cell empty, and a row of 5 loses its last two.
        for (int c = 0; c < titles.size() && c < rows.at(r).size(); ++c) {
            const QVariant &v = rows.at(r).at(c);
            auto *item = new QStandardItem(v.isNull() ? QString() : v.toString());
            item->setEditable(false);
            m_model->setItem(r, c, item);
        }
    }
    m_shown = new QSortFilterProxyModel(this);
    m_shown->setSourceModel(m_model);
    // Column -1 makes the filter look at all columns, so a row stays when any one of its cells
    // contains the text.
    m_shown->setFilterKeyColumn(-1);
    m_shown->setFilterCaseSensitivity(Qt::CaseInsensitive);

    tblRows = new QTableView(this);
    tblRows->setObjectName(text("tblRows"));
    tblRows->setAccessibleName(text("数据行"));
    tblRows->setModel(m_shown);
    tblRows->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblRows->setSelectionMode(QAbstractItemView::SingleSelection);
    tblRows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblRows->verticalHeader()->hide();
    tblRows->horizontalHeader()->setStretchLastSection(true);
    tblRows->setMinimumSize(400, 240);

    edtSearch = new SearchBox(tblRows, this);
    edtSearch->setObjectName(text("edtSearch"));
    auto *searchLabel = new QLabel(text("查找:"), this);
    searchLabel->setBuddy(edtSearch);

    btnOK = new QPushButton(text("确定"), this);
    btnOK->setObjectName(text("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(text("取消"), this);
    btnCancel->setObjectName(text("btnCancel"));

    auto *search = new QHBoxLayout;
    search->addWidget(searchLabel);
    search->addWidget(edtSearch, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(search);
    layout->addWidget(tblRows, 1);
    layout->addLayout(buttons);

    setTabOrder(edtSearch, tblRows);
    setTabOrder(tblRows, btnOK);
    setTabOrder(btnOK, btnCancel);

    connect(edtSearch, &QLineEdit::textChanged, this, [this](const QString &typed) { searchChanged(typed); });
    // The selection model comes into being with setModel(), so this connection has to be made
    // after that call.
    connect(tblRows->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { updateButtons(); });
    connect(tblRows, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            choose();
    });
    // Enter in the search box or the grid reaches the dialog, which presses OK.
    connect(btnOK, &QPushButton::clicked, this, [this] { choose(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // An empty filter keeps all rows. This first call makes the first row current and sets the OK
    // button, so Enter works at once.
    searchChanged(QString());
    edtSearch->setFocus();
}

void SelectGridDialog::searchChanged(const QString &typed)
{
    m_shown->setFilterFixedString(typed);
    // When filtering leaves rows but no current one, the first shown row becomes current, so Enter
    // keeps a target. When no row is left, the index stays invalid and updateButtons() disables
    // OK.
    if (!tblRows->currentIndex().isValid() && m_shown->rowCount() > 0)
        tblRows->setCurrentIndex(m_shown->index(0, 0));
    updateButtons();
}

void SelectGridDialog::updateButtons()
{
    btnOK->setEnabled(tblRows->currentIndex().isValid());
}

void SelectGridDialog::choose()
{
    const QModelIndex current = tblRows->currentIndex();
    if (!current.isValid())
        return;
    // If the filter hides source rows 0 to 3, shown row 0 maps to source row 4. Column 0 of that
    // row is taken whichever cell was current.
    const QModelIndex first = m_shown->mapToSource(current).siblingAtColumn(0);
    // An empty first cell gives "S|" alone, which still differs from the empty result of a
    // cancelled dialog.
    m_result = text("S|") + m_model->data(first).toString();
    accept();
}

} // namespace brenlo
