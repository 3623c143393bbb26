#pragma once
// Asked when a check of the shelf that this user paused is kept: go on with it
// ("继续上次的盘点（已扫 N 个）") or start anew.

#include "shelf_check.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace vorbel {

class TfrmCheckResume : public QDialog {
    Q_OBJECT
public:
    enum class Choice { Cancel, Resume, Anew };
    explicit TfrmCheckResume(const SavedCheck &saved, QWidget *parent = nullptr);
    Choice choice() const { return m_choice; }

    QLabel *lblText = nullptr;
    QPushButton *btnResume = nullptr;
    QPushButton *btnAnew = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    Choice m_choice = Choice::Cancel;
};

} // namespace vorbel
