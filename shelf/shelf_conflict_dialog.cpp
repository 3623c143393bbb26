/*
 * Lays a refused shelf save out as a table and collects the user's decision. The constructor does
 * nearly all the work: it writes the message, fills one row per field, and creates the buttons
 * that fit the case. Whether the shelf was deleted decides the title, the message, the last column
 * and the buttons. Every button ends in choose(), which stores the decision and closes the dialog,
 * so the caller reads choice() afterwards.
 */
#include "shelf_conflict_dialog.h"

#include "common/window_font.h"
#include "platform/data_list.h"
#include "platform/enter_as_tab.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vorbel {
namespace {

const QColor kMarked(255, 236, 179);

// The object name lets a button be found by name; the parent owns the button, so nobody deletes
// it.
QPushButton *makeButton(const QString &name, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false); // Enter moves the focus on; a button is pressed by Space or its letter
    return button;
}

} // namespace

// The conflict and the captions are only read here: texts go into the cells and the marks into
// m_marked, so neither has to outlive the constructor.
TfrmShelfConflict::TfrmShelfConflict(const ShelfConflict &conflict, const QHash<QString, QString> &captions,
                                     QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmShelfConflict"));
    setWindowTitle(conflict.deleted ? QStringLiteral("货架已被删除") : QStringLiteral("货架已被修改"));
    // CustomizeWindowHint drops the default title bar hints, so the title and the close button
    // must be asked for explicitly.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(WindowFont(14));
    auto *column = new QVBoxLayout(this);

    // The refusal's own words stay the first line.
    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    lblMessage->setText(plat::recordChangedMessage() + QLatin1Char('\n')
                        + (conflict.deleted
                               ? QStringLiteral("货架%1已被其他用户删除。您输入的内容都还在，可以另存为新货架。").arg(conflict.shelfCode)
                               : QStringLiteral("货架%1在您修改期间已被其他用户修改。下表列出您输入的、开始修改时读到的和数据库中现在的内容，"
                                                "不同的项目以 * 标出。")
                                     .arg(conflict.shelfCode)));
    column->addWidget(lblMessage);

    gridFields = new QTableWidget(int(conflict.fields.size()), 3, this);
    gridFields->setObjectName(QStringLiteral("gridFields"));
    gridFields->setAccessibleName(QStringLiteral("货架各项的对照"));
    gridFields->setHorizontalHeaderLabels({QStringLiteral("您输入的"), QStringLiteral("开始修改时"), QStringLiteral("数据库中现在")});
    gridFields->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridFields->setSelectionMode(QAbstractItemView::NoSelection);
    // Tab leaves the table for the buttons instead of walking through its read-only cells.
    gridFields->setTabKeyNavigation(false);
    gridFields->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The minimum height set further down counts 22 pixels a row, so the two numbers must change
    // together; the Fixed mode keeps the rows at that height.
    gridFields->verticalHeader()->setDefaultSectionSize(22);
    gridFields->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QStringList rowTitles;
    for (int i = 0; i < conflict.fields.size(); ++i) {
        // The mark is computed once and kept, so isMarked() answers from the same result that
        // coloured the row.
        const bool marked = conflict.differs(i);
        m_marked << marked;
        // A field without a caption is shown under its own field name.
        const QString caption = captions.value(conflict.fields.at(i), conflict.fields.at(i));
        rowTitles << (marked ? QStringLiteral("* ") + caption : caption);
        // value(i) gives an empty variant past the end of a vector, so a list shorter than the
        // fields shows blank cells instead of failing.
        const QString values[3] = {conflict.typed.value(i).toString(), conflict.read.value(i).toString(),
                                   conflict.deleted ? QStringLiteral("（已删除）") : conflict.now.value(i).toString()};
        for (int c = 0; c < 3; ++c) {
            auto *cell = new QTableWidgetItem(values[c]);
            if (marked) {
                // Starts from the dialog's font, so that the bold cells keep the family and size
                // of the plain ones.
                QFont bold = font();
                bold.setBold(true);
                cell->setFont(bold);
                cell->setBackground(kMarked);
            }
            gridFields->setItem(i, c, cell);
        }
    }
    gridFields->setVerticalHeaderLabels(rowTitles);
    // Every field in sight at once: the table is as tall as its rows.
    gridFields->setMinimumHeight(gridFields->horizontalHeader()->sizeHint().height()
                                 + 22 * gridFields->rowCount() + 2 * gridFields->frameWidth());
    // No scroll bar is needed because the minimum height holds every row: eight fields take 8 * 22
    // = 176 pixels, plus the header and both frame edges.
    gridFields->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(gridFields, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Only the buttons of the case at hand are created; the pointers of the others stay null and
    // must be tested before use.
    if (conflict.deleted) {
        btnSaveAsNew = makeButton(QStringLiteral("btnSaveAsNew"), QStringLiteral("另存为新货架(&N)"), this);
        buttons->addWidget(btnSaveAsNew);
        connect(btnSaveAsNew, &QPushButton::clicked, this, [this] { choose(Choice::SaveAsNew); });
    } else {
        btnKeepTheirs = makeButton(QStringLiteral("btnKeepTheirs"), QStringLiteral("保留对方的修改(&K)"), this);
        btnApplyMine = makeButton(QStringLiteral("btnApplyMine"), QStringLiteral("应用我的修改(&A)"), this);
        buttons->addWidget(btnKeepTheirs);
        buttons->addWidget(btnApplyMine);
        connect(btnKeepTheirs, &QPushButton::clicked, this, [this] { choose(Choice::KeepTheirs); });
        connect(btnApplyMine, &QPushButton::clicked, this, [this] { choose(Choice::ApplyMine); });
    }
    btnGoOn = makeButton(QStringLiteral("btnGoOn"), QStringLiteral("继续编辑(&E)"), this);
    buttons->addWidget(btnGoOn);
    connect(btnGoOn, &QPushButton::clicked, this, [this] { choose(Choice::GoOnEditing); });
    column->addLayout(buttons);

    plat::EnterAsTab::install(this);
    // Comes after the layout is filled, since the height is taken from what the layout asks for.
    resize(560, sizeHint().height());
    // The least a slip of the finger can do: going on with the editor changes nothing.
    btnGoOn->setFocus();
}

// A row outside the table counts as not marked.
bool TfrmShelfConflict::isMarked(int row) const
{
    return row >= 0 && row < m_marked.size() && m_marked.at(row);
}

// The choice is stored before the dialog closes, so it is already set for whoever reacts to the
// closing. Going on with editing ends as a rejection, the same result as Esc, which leaves
// m_choice at its initial GoOnEditing.
void TfrmShelfConflict::choose(Choice choice)
{
    m_choice = choice;
    if (choice == Choice::GoOnEditing)
        reject();
    else
        accept();
}

} // namespace vorbel
