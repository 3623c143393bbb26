#pragma once
// "选择列": a check box per column of the grid; OK shows the checked columns and hides the rest.

#include <QDialog>
#include <QList>

class QCheckBox;
class QPushButton;

namespace plat {
class Application;
class DbGrid;
} // namespace plat

namespace brenlo {

class ColumnDialog : public QDialog {
public:
    // Messages go through `application` (may be null).
    ColumnDialog(plat::DbGrid &grid, plat::Application *application, QWidget *parent = nullptr);

    QList<QCheckBox *> chkColumns; // in grid order
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    // Applies the choice; with no column checked it says so and the dialog stays open, since a
    // grid without columns could not be set again from its own columns.
    void btnOKClick();

    plat::DbGrid &m_grid;
    plat::Application *m_application;
};

} // namespace brenlo
