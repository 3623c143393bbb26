#pragma once
// The preview of a pasted or imported goods list, shown before anything is written: what the
// list's lines come to for the shelf, in four groups with their counts, "将增加" (found, not on
// the shelf), "已在货架上", "未找到" (line number and text as read) and "重复" (a second line for
// the same goods). Each group is text the user can read, select and copy (tab-separated, so it
// pastes into a spreadsheet); "复制" copies the group shown. "增加&A" accepts the dialog (the
// caller then adds the first group); it is disabled when there is nothing to add.

#include "shelf_register.h"

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace vorbel {

class TfrmGoodsListPreview : public QDialog {
    Q_OBJECT
public:
    // `priceFormat`: the display format of retail prices.
    TfrmGoodsListPreview(const GoodsListPreview &preview, const QString &priceFormat, QWidget *parent = nullptr);

    // The text of each group as shown (its header line first): 0 将增加, 1 已在货架上, 2 未找到, 3 重复.
    QString groupText(int group) const;
    // The summary line above the groups.
    QString summary() const;

    QLabel *lblSummary = nullptr;
    QTabWidget *tabGroups = nullptr;
    QPushButton *btnCopy = nullptr;
    QPushButton *btnAddList = nullptr; // 增加&A
    QPushButton *btnCancel = nullptr;  // 取消&C

private:
    QPlainTextEdit *addGroup(const QString &name, int count, const QString &text);
    void copyShown();

    QList<QPlainTextEdit *> m_groups;
};

} // namespace vorbel
