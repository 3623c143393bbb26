/*
 * Builds the question about a paused check and records which button answered it. Resuming and
 * starting anew both accept the dialog, so the caller tells them apart by choice(), not by the
 * result of exec(). Cancelling rejects it and leaves the choice at its initial Cancel, as closing
 * the window does.
 */
#include "check_resume_dialog.h"

#include "common/window_font.h"
#include "platform/enter_as_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorbel {

TfrmCheckResume::TfrmCheckResume(const SavedCheck &saved, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCheckResume"));
    setWindowTitle(QStringLiteral("盘点货架"));
    setFont(WindowFont(14));
    auto *column = new QVBoxLayout(this);
    lblText = new QLabel(QStringLiteral("货架%1有一次未完成的盘点，开始于%2。")
                             .arg(saved.shelfCode, saved.started.toString(QStringLiteral("yyyy-MM-dd HH:mm"))),
                         this);
    // QLabel would otherwise guess the format, and a shelf code that looks like markup would be
    // rendered instead of shown as it is.
    lblText->setTextFormat(Qt::PlainText);
    column->addWidget(lblText);
    auto *buttons = new QHBoxLayout;
    btnResume = new QPushButton(QStringLiteral("继续上次的盘点（已扫 %1 个）").arg(saved.scans.size()), this);
    btnResume->setObjectName(QStringLiteral("btnResume"));
    btnAnew = new QPushButton(QStringLiteral("重新开始"), this);
    btnAnew->setObjectName(QStringLiteral("btnAnew"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnResume);
    buttons->addWidget(btnAnew);
    buttons->addWidget(btnCancel);
    column->addLayout(buttons);
    connect(btnResume, &QPushButton::clicked, this, [this] {
        // Set before accept(), which signals the end of the dialog to whoever then reads the
        // choice.
        m_choice = Choice::Resume;
        accept();
    });
    connect(btnAnew, &QPushButton::clicked, this, [this] {
        m_choice = Choice::Anew;
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    plat::EnterAsTab::install(this); // Enter moves on, as in every dialog
}

} // namespace vorbel
