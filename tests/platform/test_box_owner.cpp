// Which window a message box belongs to, with real windows: the dialog the user works in, not
// the main window behind it, which must not come up over the dialog; and, without a dialog,
// the main window of the program.

#include "platform/application.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

class BoxOwnerTest : public QObject {
    Q_OBJECT

    struct SeenBox {
        QWidget *parent = nullptr;
        QWindow *transientParent = nullptr;
        bool active = false;
        QString text;
        QString details;
        bool detailsPlain = false;
    };

    // Answers the next message box with its first button, noting whose it is.
    static void answerNextBox(SeenBox &seen)
    {
        QTimer::singleShot(0, [&seen] {
            QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            seen.parent = box->parentWidget();
            seen.transientParent = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
            QTRY_VERIFY(QApplication::activeWindow() == box);
            seen.active = true;
            seen.text = box->text();
            seen.details = box->informativeText();
            if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
                seen.detailsPlain = label->textFormat() == Qt::PlainText;
            box->buttons().first()->click();
        });
    }

private slots:
    void aBoxBelongsToTheDialogInFront()
    {
        QMainWindow main;
        auto *area = new QMdiArea;
        main.setCentralWidget(area);
        main.resize(600, 400);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        plat::Application app(QStringLiteral("管理系统"), area);

        QDialog dialog; // as the library makes its dialogs: without an owner
        dialog.setWindowTitle(QStringLiteral("增加商品"));
        SeenBox seen;
        QWidget *owner = nullptr;
        QTimer::singleShot(0, &dialog, [&] {
            QTRY_VERIFY(QApplication::activeModalWidget() == &dialog);
            owner = app.activeOwner();
            answerNextBox(seen);
            app.messageBoxWithDetails(QStringLiteral("确定将下列商品添加到货架上吗？"), QStringLiteral("管理系统"),
                                      plat::MB_YESNO, QStringLiteral("共 1 种商品：\nG1  <可乐&雪碧>"));
            // Back in the dialog, which is still the one in front.
            QCOMPARE(QApplication::activeModalWidget(), &dialog);
            dialog.accept();
        });
        dialog.exec();
        QCOMPARE(owner, &dialog);
        QCOMPARE(seen.parent, &dialog);
        QVERIFY(seen.transientParent == dialog.windowHandle());
        QVERIFY(seen.active);
        // What the question is about stands under it, as written.
        QCOMPARE(seen.details, QStringLiteral("共 1 种商品：\nG1  <可乐&雪碧>"));
        QVERIFY(seen.detailsPlain);
        QCOMPARE(app.boxDetails(), QString()); // for that box only
        QVERIFY(!main.isActiveWindow());

        // Without a dialog, the box is the main window's.
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        SeenBox plain;
        answerNextBox(plain);
        app.messageBox(QStringLiteral("操作失败！"), QStringLiteral("管理系统"), plat::MB_ICONERROR);
        QCOMPARE(plain.parent, &main);
        QCOMPARE(plain.text, QStringLiteral("操作失败！"));
    }
};

QTEST_MAIN(BoxOwnerTest)
#include "test_box_owner.moc"
