#include "add_shelf.h"
#include "common/window_font.h"

#include "shelf_conflict_dialog.h"
#include "shelf_dialogs.h"
#include "shelf_register.h"

#include "common/bridges.h"
#include "common/html_help.h"
#include "common/message_boxes.h"
#include "platform/qt_translations.h"
#include "platform/data_source.h"
#include "platform/db_controls.h"
#include "platform/enter_as_tab.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <optional>

namespace vorbel {
namespace {

QLabel *makeLabel(const QString &caption, int x, int y, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    label->move(x, y);
    label->adjustSize();
    label->setBuddy(buddy);
    return label;
}

template <class Box>
Box *makeBox(const QString &name, const QRect &geometry, plat::DataSource *source, const QString &field,
             QWidget *parent)
{
    auto *box = new Box(parent);
    box->setObjectName(name);
    box->setGeometry(geometry);
    box->setDataSource(source);
    box->setDataField(field);
    return box;
}

// A box the user cannot type in looks so: the colour of the dialog, not of a box to fill.
void lookReadOnly(QLineEdit *box, bool readOnly)
{
    QPalette p = box->palette();
    p.setColor(QPalette::Base, readOnly ? box->parentWidget()->palette().color(QPalette::Window)
                                        : box->parentWidget()->palette().color(QPalette::Base));
    box->setPalette(p);
}

QPushButton *makeButton(const QString &name, const QString &caption, const QRect &geometry, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    button->setAutoDefault(false); // Enter moves the focus on; it never presses a button
    return button;
}

} // namespace

TfrmAddShelf::TfrmAddShelf(ShelfRegister *shelves, QWidget *parent) : QDialog(parent), m_register(shelves)
{
    setObjectName(QStringLiteral("frmAddShelf"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setFont(WindowFont(14));
    plat::useLibraryLocale(this); // dates and numbers in the library's language
    setFixedSize(419, 211);
    move(246, 103);
    buildWindow();
    plat::EnterAsTab::install(this);
    InstallHelpKey(this); // the topic of its caption: "增加货架" or "修改货架"
    // A failing read is reported; the dialog opens all the same, with no people to choose.
    guarded([this] { FormCreate(); });
}

TfrmAddShelf::~TfrmAddShelf() = default;

void TfrmAddShelf::buildWindow()
{
    plat::DataSource *source = m_register ? m_register->shelfSource() : nullptr;
    edtShelfCode = makeBox<plat::DbEdit>(QStringLiteral("edtShelfCode"), {64, 16, 201, 22}, source,
                                         QStringLiteral("ShelfCode"), this);
    edtShelfName = makeBox<plat::DbEdit>(QStringLiteral("edtShelfName"), {64, 41, 341, 22}, source,
                                         QStringLiteral("ShelfName"), this);
    edtShelfType = makeBox<plat::DbEdit>(QStringLiteral("edtShelfType"), {64, 66, 341, 22}, source,
                                         QStringLiteral("ShelfType"), this);
    edtShelfSpecs = makeBox<plat::DbEdit>(QStringLiteral("edtShelfSpecs"), {64, 91, 341, 22}, source,
                                          QStringLiteral("ShelfSpecs"), this);
    edtGrpNo = makeBox<plat::DbEdit>(QStringLiteral("edtGrpNo"), {64, 117, 137, 22}, source, QStringLiteral("GrpNo"), this);
    edtGrpNo->setReadOnly(true); // filled by the department picker only
    // The picker sits on the right end of the department box; the text stops short of it.
    btnSelDept = makeButton(QStringLiteral("btnSelDept"), QStringLiteral("┅"), {176, 118, 25, 20}, this);
    btnSelDept->setFocusPolicy(Qt::NoFocus);
    btnSelDept->setAccessibleName(QStringLiteral("选择部门"));
    btnSelDept->raise();
    edtGrpNo->setTextMargins(0, 0, 25, 0);
    edtFzpep = makeBox<plat::DbComboBox>(QStringLiteral("edtFzpep"), {316, 117, 90, 22}, source, QStringLiteral("FzPep"), this);
    edtRemark = makeBox<plat::DbEdit>(QStringLiteral("edtRemark"), {64, 143, 341, 22}, source, QStringLiteral("Remark"), this);
    dxButton1 = makeButton(QStringLiteral("dxButton1"), QStringLiteral("确定"), {241, 176, 75, 25}, this);
    dxButton2 = makeButton(QStringLiteral("dxButton2"), QStringLiteral("取消"), {329, 176, 75, 25}, this);
    // Clicking "取消" does not take the focus from the code box: a click that ran the code
    // test first could never get past a duplicate code.
    dxButton2->setFocusPolicy(Qt::TabFocus);

    lblShelfCode = makeLabel(QStringLiteral("编号:"), 25, 20, edtShelfCode, this);
    lblShelfName = makeLabel(QStringLiteral("名称:"), 25, 45, edtShelfName, this);
    lblShelfType = makeLabel(QStringLiteral("类型:"), 25, 71, edtShelfType, this);
    lblShelfSpecs = makeLabel(QStringLiteral("规格:"), 25, 96, edtShelfSpecs, this);
    lblGrpNo = makeLabel(QStringLiteral("部门:"), 25, 122, edtGrpNo, this);
    lblFzpep = makeLabel(QStringLiteral("负责人:"), 265, 122, edtFzpep, this);
    lblRemark = makeLabel(QStringLiteral("备注:"), 25, 148, edtRemark, this);

    // Beside the department's code, its name.
    lblGrpName = new QLabel(this);
    lblGrpName->setObjectName(QStringLiteral("lblGrpName"));
    lblGrpName->setAccessibleName(QStringLiteral("部门名称"));
    lblGrpName->setTextFormat(Qt::PlainText);
    lblGrpName->setGeometry(205, 118, 56, 20);
    connect(edtGrpNo, &QLineEdit::textChanged, this, [this] { guarded([this] { showDepartmentName(); }); });

    // The boxes that must be filled are marked, before their labels.
    for (QLabel *label : {lblShelfCode, lblShelfName, lblShelfType, lblShelfSpecs, lblFzpep})
        MarkRequired(label);
    lookReadOnly(edtGrpNo, true);

    QWidget *order[] = {edtShelfCode, edtShelfName, edtShelfType, edtShelfSpecs, edtGrpNo,
                        edtFzpep, edtRemark, dxButton1, dxButton2};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Connected after the box's own write, so the trimmed text is the one the row keeps.
    connect(edtShelfCode, &QLineEdit::textChanged, this, [this] { guarded([this] { edtShelfCodeChange(); }); });
    new FocusExitWatcher(edtShelfCode, [this] { guarded([this] { edtShelfCodeExit(); }); });
    connect(btnSelDept, &QPushButton::clicked, this, [this] { guarded([this] { btnSelDeptClick(); }); });
    connect(dxButton1, &QPushButton::clicked, this, [this] { guarded([this] { dxButton1Click(); }); });
    connect(dxButton2, &QPushButton::clicked, this, [this] { guarded([this] { dxButton2Click(); }); });
}

ShelfRegister *TfrmAddShelf::liveRegister(bool later)
{
    return LiveRegister(*this, m_register, later);
}

void TfrmAddShelf::FormCreate()
{
    FillUserList(*edtFzpep);
}

void TfrmAddShelf::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        guarded([this] { FormShow(); });
}

void TfrmAddShelf::FormShow()
{
    // A dialog shown by exec() cannot end before its event loop runs: close it after.
    ShelfRegister *shelves = liveRegister(true);
    if (!shelves)
        return;
    if (ShelfEditorMode == 1) {
        setWindowTitle(QStringLiteral("增加货架"));
        shelves->beginNewShelf(); // starts from the shelf saved last
        edtShelfCode->setReadOnly(false);
        lookReadOnly(edtShelfCode, false);
        edtShelfCode->setFocus();
    } else if (ShelfEditorMode == 2) {
        setWindowTitle(QStringLiteral("修改货架"));
        shelves->beginEditShelf();
        edtShelfCode->setReadOnly(true); // a shelf's code is never changed
        lookReadOnly(edtShelfCode, true);
        edtShelfName->setFocus();
    }
    showDepartmentName();
}

void TfrmAddShelf::showDepartmentName()
{
    ShelfRegister *shelves = m_register;
    const QString name = shelves ? shelves->departmentName(edtGrpNo->text()) : QString();
    lblGrpName->setText(lblGrpName->fontMetrics().elidedText(name, Qt::ElideRight, lblGrpName->width()));
    lblGrpName->setToolTip(name);
}

void TfrmAddShelf::edtShelfCodeChange()
{
    TrimBoxText(*edtShelfCode);
}

void TfrmAddShelf::edtShelfCodeExit()
{
    if (ShelfEditorMode != 1)
        return;
    ShelfRegister *shelves = liveRegister();
    if (!shelves)
        return;
    // Only a warning: "确定" sends the insert all the same, and the server has the last word.
    if (shelves->isCodeTaken(edtShelfCode->text())) {
        InfoBox(QStringLiteral("输入货架编号重复！"));
        edtShelfCode->setFocus();
    }
}

void TfrmAddShelf::btnSelDeptClick()
{
    const RowPicker departments = ShelfRegister::departmentPicker();
    const QString code = SelectGridRow(departments.tablePart, departments.fields, departments.titles);
    if (code.isEmpty())
        return;
    // The picker is modal: the window may have gone while it was open.
    ShelfRegister *shelves = liveRegister();
    if (!shelves)
        return;
    shelves->setDepartment(code);
}

void TfrmAddShelf::dxButton1Click()
{
    ShelfRegister *shelves = liveRegister();
    if (!shelves)
        return;
    // In screen order; a box is empty only with no characters at all (a blank is a name).
    const struct {
        QWidget *box;
        QString text;
        const char16_t *message;
    } required[] = {
        {edtShelfCode, edtShelfCode->text(), u"请输入货架编号！"},
        {edtShelfName, edtShelfName->text(), u"请输入货架名称！"},
        {edtShelfType, edtShelfType->text(), u"请输入货架类型！"},
        {edtShelfSpecs, edtShelfSpecs->text(), u"请输入货架规格！"},
        {edtFzpep, edtFzpep->currentText(), u"请输入负责人！"},
    };
    for (const auto &field : required) {
        if (field.text.isEmpty()) {
            InfoBox(QString::fromUtf16(field.message));
            field.box->setFocus();
            return;
        }
    }

    // Saving keeps the shelf's type, specs, department and person as the defaults of the next
    // new shelf. A failed save leaves the shelf in editing as typed: "确定" tries again,
    // "取消" drops it.
    if (!save())
        return;

    if (ShelfEditorMode == 1 && ConfirmBox(QStringLiteral("继续增加吗？"))) {
        // The box is modal: the window may have gone while it was open.
        if (!(shelves = liveRegister()))
            return;
        shelves->beginNewShelf();
        edtShelfCode->setFocus();
        return;
    }
    accept();
}

bool TfrmAddShelf::save()
{
    for (;;) {
        ShelfRegister *shelves = liveRegister();
        if (!shelves)
            return false;
        std::optional<ShelfConflict> conflict;
        if (RunOperation([&] {
                try {
                    shelves->saveShelf();
                } catch (const ShelfConflictError &refused) {
                    conflict = refused.conflict();
                }
            })
            && !conflict)
            return true;
        if (!conflict)
            return false; // shown as the error it was
        // Another workstation changed or deleted the shelf: the user sees both versions and
        // decides. Whatever was typed is still in the boxes meanwhile.
        TfrmShelfConflict dialog(*conflict, fieldCaptions(), this);
        dialog.exec();
        if (!(shelves = liveRegister()))
            return false;
        switch (dialog.choice()) {
        case TfrmShelfConflict::Choice::KeepTheirs:
            shelves->reloadShelf();
            edtShelfName->setFocus();
            return false;
        case TfrmShelfConflict::Choice::GoOnEditing:
            edtShelfName->setFocus();
            return false;
        case TfrmShelfConflict::Choice::ApplyMine:
        case TfrmShelfConflict::Choice::SaveAsNew:
            break; // saved again, against the values now read
        }
    }
}

QHash<QString, QString> TfrmAddShelf::fieldCaptions() const
{
    QHash<QString, QString> captions;
    for (const auto *label : {lblShelfCode, lblShelfName, lblShelfType, lblShelfSpecs, lblGrpNo, lblFzpep, lblRemark}) {
        if (const auto *box = qobject_cast<const plat::DbEdit *>(label->buddy()))
            captions.insert(box->dataField(), label->text().remove(QLatin1Char(':')));
        else if (const auto *combo = qobject_cast<const plat::DbComboBox *>(label->buddy()))
            captions.insert(combo->dataField(), label->text().remove(QLatin1Char(':')));
    }
    return captions;
}

void TfrmAddShelf::dxButton2Click()
{
    ShelfRegister *shelves = liveRegister();
    if (!shelves)
        return;
    // The row being added disappears, an edited row gets its values back; rows saved before
    // (add, "继续增加吗？" Yes) are committed and stay.
    shelves->cancelShelf();
    done(QDialog::Rejected);
}

void TfrmAddShelf::reject()
{
    guarded([this] { dxButton2Click(); });
}

} // namespace vorbel
