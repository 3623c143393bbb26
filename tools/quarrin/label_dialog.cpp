/*
 * Lets the user pick a label size and whether to print cut lines, then choose preview, print or
 * PDF. Each change of size goes through showFit, which asks the sheet whether the labels fit and
 * enables the three action buttons accordingly. The dialog prints nothing itself: it records the
 * chosen action and closes as accepted, leaving the size, border and action to be read afterwards.
 * Choices are stored for each user and label template and recalled when the dialog is next built.
 */
#include "label_dialog.h"

#include "platform/window_layout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include <memory>

namespace quarrin {
namespace {

// Texts are made at run time: the library is unloaded after each call, and objects that Qt
// keeps (the settings cache) must not point into it.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QPushButton *button(const char *name, const char *caption, QWidget *parent)
{
    auto *b = new QPushButton(text(caption), parent);
    b->setObjectName(text(name));
    // Push buttons in a dialog are auto-default in Qt, so Enter in a size box could otherwise
    // press one of them.
    b->setAutoDefault(false);
    return b;
}

// Returns null when there is no settings file; recall and remember then do nothing and the dialog
// works with its defaults.
std::unique_ptr<QSettings> settings()
{
    const QString file = plat::WindowLayout::settingsFile();
    if (file.isEmpty())
        return nullptr;
    return std::make_unique<QSettings>(file, QSettings::IniFormat);
}

} // namespace

LabelDialog::LabelDialog(const LabelSheet &sheet, const QString &user, QWidget *parent)
    : QDialog(parent), m_sheet(sheet), m_user(user), m_presets(LabelSize::presets())
{
    setObjectName(text("dlgLabels"));
    setWindowTitle(text("打印") + sheet.labelTemplate().title);

    auto *column = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    cmbSize = new QComboBox(this);
    cmbSize->setObjectName(text("cmbSize"));
    // Items are added in the order of m_presets, so an index in the box is also an index in that
    // list. Keep the two in step, as labelSize, recall and remember rely on it.
    for (const LabelSize &s : std::as_const(m_presets))
        cmbSize->addItem(s.name);
    form->addRow(text("标签尺寸(&S):"), cmbSize);
    const auto spin = [this](const char *name, double low, double high) {
        auto *s = new QDoubleSpinBox(this);
        s->setObjectName(text(name));
        s->setRange(low, high);
        s->setDecimals(1);
        s->setSingleStep(0.5);
        s->setSuffix(text(" 毫米"));
        return s;
    };
    spnWidth = spin("spnWidth", LabelSize::kMinWidth, LabelSize::kMaxWidth);
    spnHeight = spin("spnHeight", LabelSize::kMinHeight, LabelSize::kMaxHeight);
    auto *custom = new QHBoxLayout;
    custom->addWidget(spnWidth);
    custom->addWidget(new QLabel(text("×"), this));
    custom->addWidget(spnHeight);
    form->addRow(text("宽×高(&W):"), custom);
    chkBorder = new QCheckBox(text("打印裁切线(&B)"), this);
    chkBorder->setObjectName(text("chkBorder"));
    form->addRow(QString(), chkBorder);
    column->addLayout(form);
    lblFit = new QLabel(this);
    lblFit->setObjectName(text("lblFit"));
    lblFit->setWordWrap(true);
    column->addWidget(lblFit);

    auto *buttons = new QHBoxLayout;
    btnPreview = button("btnPreview", "预览&V", this);
    btnPrint = button("btnPrint", "打印&P", this);
    btnPdf = button("btnPdf", "输出PDF&F", this);
    btnCancel = button("btnCancel", "取消&C", this);
    buttons->addStretch();
    for (QPushButton *b : {btnPreview, btnPrint, btnPdf, btnCancel})
        buttons->addWidget(b);
    column->addLayout(buttons);

    // Plain paper until the user chose otherwise.
    for (int i = 0; i < m_presets.size(); ++i)
        if (!m_presets.at(i).custom && m_presets.at(i).margin > 0) {
            // The first preset that is not custom and has a margin is taken; recall may replace it
            // just below.
            cmbSize->setCurrentIndex(i);
            break;
        }
    // The order matters: recall restores the saved choice, sizeChosen then brings the size boxes
    // and the fit message in line with it, and the signals are connected last so that none of this
    // runs the slots early.
    recall();
    sizeChosen();
    connect(cmbSize, &QComboBox::currentIndexChanged, this, &LabelDialog::sizeChosen);
    connect(spnWidth, &QDoubleSpinBox::valueChanged, this, &LabelDialog::showFit);
    connect(spnHeight, &QDoubleSpinBox::valueChanged, this, &LabelDialog::showFit);
    connect(btnPreview, &QPushButton::clicked, this, [this] { choose(Action::Preview); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { choose(Action::Print); });
    connect(btnPdf, &QPushButton::clicked, this, [this] { choose(Action::Pdf); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

LabelSize LabelDialog::labelSize() const
{
    // An index of -1, when nothing is selected, falls back to the first preset. The list must not
    // be empty, since constFirst is evaluated on each call.
    const LabelSize chosen = m_presets.value(cmbSize->currentIndex(), m_presets.constFirst());
    if (!chosen.custom)
        return chosen;
    return LabelSize::customSize(spnWidth->value(), spnHeight->value());
}

bool LabelDialog::border() const
{
    return chkBorder->isChecked();
}

void LabelDialog::sizeChosen()
{
    const LabelSize chosen = m_presets.value(cmbSize->currentIndex(), m_presets.constFirst());
    spnWidth->setEnabled(chosen.custom);
    spnHeight->setEnabled(chosen.custom);
    if (!chosen.custom) {
        // The blockers keep the two setValue calls from each running showFit, which is called once
        // at the end. For the custom size the boxes keep their numbers, so the last preset serves
        // as a starting point.
        const QSignalBlocker w(spnWidth), h(spnHeight);
        spnWidth->setValue(chosen.width);
        spnHeight->setValue(chosen.height);
    }
    showFit();
}

void LabelDialog::showFit()
{
    const LabelSize size = labelSize();
    // An empty text means that the size fits; otherwise it is the reason shown to the user. Cancel
    // stays enabled either way.
    const QString why = m_sheet.unfit(size);
    for (QPushButton *b : {btnPreview, btnPrint, btnPdf})
        b->setEnabled(why.isEmpty());
    if (!why.isEmpty()) {
        lblFit->setText(why);
        QPalette warning = palette();
        warning.setColor(QPalette::WindowText, QColor(0xB0, 0, 0));
        lblFit->setPalette(warning);
        return;
    }
    // Takes back the red that an earlier size which did not fit may have left.
    lblFit->setPalette(palette());
    // Each arg call fills the lowest-numbered placeholder left, so the calls must stay in the
    // order of %1 to %5.
    lblFit->setText(text("共%1张标签，每页%2张（%3列×%4行），共%5页")
                        .arg(m_sheet.labelCount())
                        .arg(m_sheet.perPage(size))
                        .arg(m_sheet.columns(size))
                        .arg(m_sheet.rows(size))
                        .arg(m_sheet.pageCount(size)));
}

void LabelDialog::choose(Action action)
{
    // Set before accept, so the action is already in place when the dialog reports its result.
    // Cancel goes straight to reject, so it saves nothing.
    m_action = action;
    remember();
    accept();
}

QString LabelDialog::settingsGroup() const
{
    // The slashes make nested groups in the settings; an empty user name becomes "-", which keeps
    // the path from having an empty part.
    return text("labels/") + (m_user.isEmpty() ? text("-") : m_user) + QLatin1Char('/') + m_sheet.labelTemplate().title;
}

void LabelDialog::recall()
{
    const auto store = settings();
    if (!store)
        return;
    store->beginGroup(settingsGroup());
    const QString name = store->value(text("size")).toString();
    // A saved name that is no longer among the presets, or none at all, leaves the default
    // selection as it is.
    for (int i = 0; i < m_presets.size(); ++i)
        if (m_presets.at(i).name == name)
            cmbSize->setCurrentIndex(i);
    // The current value is the default for a missing key, and the spin box limits a stored number
    // to its range. When a preset is selected, sizeChosen overwrites both numbers afterwards.
    spnWidth->setValue(store->value(text("width"), spnWidth->value()).toDouble());
    spnHeight->setValue(store->value(text("height"), spnHeight->value()).toDouble());
    chkBorder->setChecked(store->value(text("border"), false).toBool());
    store->endGroup();
}

void LabelDialog::remember() const
{
    const auto store = settings();
    if (!store)
        return;
    store->beginGroup(settingsGroup());
    store->setValue(text("size"), m_presets.value(cmbSize->currentIndex()).name);
    store->setValue(text("width"), spnWidth->value());
    store->setValue(text("height"), spnHeight->value());
    store->setValue(text("border"), chkBorder->isChecked());
    store->endGroup();
    // Writes the values to the file now instead of leaving it to a later moment.
    store->sync();
}

} // namespace quarrin
