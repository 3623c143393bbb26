#pragma once
// The conflict of a refused shelf save, side by side: for each field what the user typed, what
// was read when the edit began and what the database holds now, the fields that differ marked.
// The user keeps the other's version, applies theirs over it, or goes on editing; for a shelf
// deleted meanwhile, saves what was typed as a new shelf or goes on editing. The dialog only
// asks: the shelf editor carries the choice out. Esc and the close box go on editing.

#include "shelf_conflict.h"

#include <QDialog>
#include <QHash>

class QLabel;
class QPushButton;
class QTableWidget;

namespace vorbel {

class TfrmShelfConflict : public QDialog {
    Q_OBJECT
public:
    enum class Choice { GoOnEditing, KeepTheirs, ApplyMine, SaveAsNew };

    // `captions`: the field names as the editor labels them, by field.
    TfrmShelfConflict(const ShelfConflict &conflict, const QHash<QString, QString> &captions, QWidget *parent = nullptr);

    Choice choice() const { return m_choice; }
    // Whether the table marks the row of field `row` as differing.
    bool isMarked(int row) const;

    QLabel *lblMessage = nullptr;
    QTableWidget *gridFields = nullptr;
    QPushButton *btnKeepTheirs = nullptr; // the other's version
    QPushButton *btnApplyMine = nullptr;  // the user's over it
    QPushButton *btnSaveAsNew = nullptr;  // deleted meanwhile: as a new shelf
    QPushButton *btnGoOn = nullptr;       // back to the editor

private:
    void choose(Choice choice);

    Choice m_choice = Choice::GoOnEditing;
    QVector<bool> m_marked;
};

} // namespace vorbel
