#pragma once
// The shelf–goods window over a real embedded database, inside a host main window, with a
// recording application object: what the shelf editor and the add-goods dialog work on.

#include "host_link/current_application.h"
#include "host_link/host_share_block.h"
#include "host_link/library_connection.h"
#include "platform/data_list.h"
#include "platform/error.h"
#include "recording_application.h"
#include "shelf/sp_shelf_assign.h"
#include "test_database.h"
#include "test_schema.h"
#include "shelf_window_fixture.h"
#include "typing.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace testing_support {

class DialogFixture : public ShelfWindowFixture {
public:
    // Returns false (after a failed QVERIFY) when the host could not be set up.
    bool setUp(const QString &alias)
    {
        return ShelfWindowFixture::setUp(alias, {
            importantRow(1, 0, 2),
            "insert into goods (incode, barcode, fname, specs, snprc) values "
            "('G1','6901','可乐','330ml',2.5), ('G2','6902','雪碧','500ml',3), ('G3','6903','矿泉水','550ml',1), "
            "('G4','6904','橙汁','1L',8.8), ('G5','6905','绿茶','500ml',1234.5)",
            "insert into shelf values ('A01','饮料一号','立式','4层','01','张伟',''), "
            "('A02','饮料二号','立式','5层','01','李娜',''), ('B01','零食','卧式','3层','02','张伟','')",
            "insert into shelfspdz (ShelfCode, InCode) values ('A01','G1'), ('A01','G2'), ('A02','G3')",
            "insert into muser values ('u2','李娜'), ('u1','张伟'), ('u3','王芳')",
            "insert into dept values ('01','食品','S'), ('02','百货','C'), ('09','财务','F')",
        });
    }

    QStringList bodyRows(vorbel::TfrmSpShelfAssign *w) const
    {
        QStringList rows;
        for (int r = 0; r < w->QueryBody->recordCount(); ++r)
            rows << w->QueryBody->fieldValue(r, QStringLiteral("ShelfCode")).toString() + QLatin1Char('/')
                        + w->QueryBody->fieldValue(r, QStringLiteral("InCode")).toString();
        return rows;
    }

    // The message the library's connection gives for a statement that fails.
    static QString failureOf(const QString &statement, const QList<QPair<QString, QVariant>> &params = {},
                             bool reading = false)
    {
        plat::Query q;
        vorbel::PrepareQuery(q, statement);
        for (const auto &p : params)
            q.setParam(p.first, p.second);
        try {
            if (reading)
                q.open();
            else
                q.execSql();
        } catch (const plat::Error &e) {
            return e.message();
        }
        return QStringLiteral("(the statement did not fail)");
    }
};


// Makes a top-level widget the active window again (a second window or a box took it).
inline bool activate(QWidget *w)
{
    w->activateWindow();
    QApplication::setActiveWindow(w);
    return QTest::qWaitForWindowActive(w);
}

// Runs `drive` on the modal dialog that the next step opens, once it is shown; a dialog that
// is still open after `drive` is rejected so the step returns. False in *driven when no modal
// dialog of type T came.
template <class T>
void whenModal(std::function<void(T *)> drive, bool *driven)
{
    *driven = false;
    QTimer::singleShot(0, qApp, [drive, driven] {
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dialog) {
            if (QWidget *other = QApplication::activeModalWidget())
                QMetaObject::invokeMethod(other, "reject");
            return;
        }
        *driven = true;
        drive(dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
}

} // namespace testing_support
