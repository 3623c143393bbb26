#pragma once
// What a user does to a grid's header, for tests of real widgets.

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTest>

namespace testing_support {

// Drags the right edge of a header section by `by` pixels, as a user sizes a column.
inline void dragSectionEdge(QHeaderView *header, int column, int by)
{
    const int edge = header->sectionViewportPosition(column) + header->sectionSize(column) - 1;
    const QPoint from(edge, header->height() / 2);
    QWidget *vp = header->viewport();
    QTest::mousePress(vp, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(by, 0)), vp->mapToGlobal(QPointF(from + QPoint(by, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, from + QPoint(by, 0));
    QCoreApplication::processEvents();
}

} // namespace testing_support
