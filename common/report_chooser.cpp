#include "report_chooser.h"
#include "common/window_font.h"

#include "failure_report.h"
#include "html_help.h"
#include "report_template_table.h"

#include "host_link/current_application.h"
#include "platform/qt_translations.h"
#include "platform/application.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>

#include <memory>

namespace vorbel {
namespace {

constexpr int kClientWidth = 348;
constexpr int kDesignedOuterHeight = 116;
constexpr int kDesignedGroupHeight = 70;
constexpr int kEntryHeight = 20;
constexpr int kEntryLeft = 10;  // the entries' left edge inside the group
constexpr int kEntryBottom = 6; // room below the last entry

} // namespace

bool ChooseReportTemplate(int mode, const QString &reportBaseName, QString &templateName)
{
    // Freed on every path; the application object only holds it while it lives.
    auto dialog = std::make_unique<TfrmSelfrRpt>();
    if (plat::Application *app = currentApplication())
        app->own(dialog.get());
    dialog->RptBaseName = reportBaseName;
    dialog->ChooseMode = mode;
    if (dialog->exec() != QDialog::Accepted)
        return false;
    const QStringList names = dialog->entries();
    const int index = dialog->itemIndex() < 0 ? 0 : dialog->itemIndex();
    if (index >= names.size()) // OK closes only with entries; kept for a list emptied meanwhile
        return false;
    templateName = names.at(index);
    return true;
}

TfrmSelfrRpt::TfrmSelfrRpt(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelfrRpt"));
    setWindowTitle(QStringLiteral("打印报表"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setFont(WindowFont(14));
    plat::useLibraryLocale(this); // dates and numbers in the library's language

    dxButton1 = new QPushButton(QStringLiteral("确定"), this);
    dxButton1->setObjectName(QStringLiteral("dxButton1"));
    dxButton1->setGeometry(260, 15, 75, 25);
    dxButton2 = new QPushButton(QStringLiteral("取消"), this);
    dxButton2->setObjectName(QStringLiteral("dxButton2"));
    dxButton2->setGeometry(260, 49, 75, 25);
    // A choice to confirm: Enter presses "确定" (on "取消", that one).
    dxButton1->setDefault(true);

    rGroupList = new QGroupBox(QStringLiteral("选择模板"), this);
    rGroupList->setObjectName(QStringLiteral("rGroupList"));
    rGroupList->setGeometry(10, 8, 231, kDesignedGroupHeight);
    m_entries = new QButtonGroup(this);
    m_entries->setExclusive(true);

    setTabOrder(dxButton1, dxButton2);
    setOuterHeight(kDesignedOuterHeight);

    connect(m_entries, &QButtonGroup::buttonClicked, this, [this] { guarded([this] { rGroupListClick(); }); });
    connect(dxButton1, &QPushButton::clicked, this, [this] { guarded([this] { dxButton1Click(); }); });
    connect(dxButton2, &QPushButton::clicked, this, [this] { guarded([this] { dxButton2Click(); }); });
    InstallHelpKey(this, QStringLiteral("报表模板"));
}

QStringList TfrmSelfrRpt::entries() const
{
    QStringList names;
    for (const QRadioButton *button : m_buttons)
        names << button->accessibleName();
    return names;
}

int TfrmSelfrRpt::itemIndex() const
{
    return m_entries->checkedId();
}

void TfrmSelfrRpt::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    guarded([this] { FormShow(); });
    // Centred over the host's main window once the filling has given the dialog its size.
    plat::Application *app = currentApplication();
    const QWidget *host = app ? app->mainWindow() : nullptr;
    QRect over;
    if (host)
        over = host->frameGeometry();
    else if (const QScreen *s = screen())
        over = s->availableGeometry();
    if (over.isValid())
        move(over.center() - QPoint(width() / 2, outerHeight() / 2));
    dxButton1->setFocus(Qt::OtherFocusReason);
}

void TfrmSelfrRpt::FormShow()
{
    clearEntries();
    int extra = 0;
    switch (ChooseMode) {
    case 0:
        setWindowTitle(QStringLiteral("设计报表"));
        for (int i = 1; i <= 6; ++i)
            addEntry(RptBaseName + QLatin1Char('-') + QString::number(i));
        extra = 4;
        break;
    case 1: {
        setWindowTitle(QStringLiteral("打印报表"));
        QStringList names;
        try {
            names = ReportTemplateTable::storedNames(RptBaseName);
        } catch (...) {
            // Reported, and the dialog opens all the same: empty, at its designed size.
            ReportFailure(std::current_exception());
            return;
        }
        for (const QString &name : std::as_const(names))
            addEntry(name);
        extra = int(names.size()) - 2;
        break;
    }
    default:
        break;
    }
    SavedCaption = windowTitle();
    if (!m_buttons.isEmpty())
        m_buttons.first()->setChecked(true);
    setOuterHeight(kDesignedOuterHeight);
    if (extra > 0) {
        setOuterHeight(kDesignedOuterHeight + kEntryHeight * extra);
        rGroupList->resize(rGroupList->width(), kDesignedGroupHeight + kEntryHeight * extra);
    }
}

void TfrmSelfrRpt::rGroupListClick()
{
    const int index = itemIndex();
    if (m_buttons.isEmpty() || index < 0)
        return;
    setWindowTitle(SavedCaption + QStringLiteral("【") + entries().at(index) + QStringLiteral("】"));
}

void TfrmSelfrRpt::dxButton1Click()
{
    if (m_buttons.isEmpty())
        return;
    accept();
}

void TfrmSelfrRpt::dxButton2Click()
{
    reject();
}

void TfrmSelfrRpt::clearEntries()
{
    for (QRadioButton *button : std::as_const(m_buttons)) {
        m_entries->removeButton(button);
        delete button;
    }
    m_buttons.clear();
}

void TfrmSelfrRpt::addEntry(const QString &name)
{
    auto *button = new QRadioButton(rGroupList);
    // A "&" in a name is shown as it is, not taken as an accelerator.
    button->setText(QString(name).replace(QLatin1Char('&'), QStringLiteral("&&")));
    button->setObjectName(QStringLiteral("rGroupListItem%1").arg(m_buttons.size()));
    button->setAccessibleName(name);
    button->setAccessibleDescription(QStringLiteral("选择模板"));
    // One under another, 20 pixels each: the designed group holds two entries below its
    // caption, and each further entry adds its 20 pixels to the group.
    const int index = int(m_buttons.size());
    button->setGeometry(kEntryLeft, kDesignedGroupHeight - 2 * kEntryHeight - kEntryBottom + kEntryHeight * index,
                        rGroupList->width() - 2 * kEntryLeft, kEntryHeight);
    m_entries->addButton(button, int(m_buttons.size()));
    setTabOrder(m_buttons.isEmpty() ? static_cast<QWidget *>(dxButton2) : m_buttons.last(), button);
    m_buttons << button;
    button->show();
}

void TfrmSelfrRpt::setOuterHeight(int height)
{
    setFixedSize(kClientWidth, height - kFrameHeight);
}

} // namespace vorbel
