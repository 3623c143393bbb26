#pragma once
// What the register's tests look at after an operation on a driver row: both lists hold what
// the database holds, and what the operation raised.

#include "driver_rows.h"

#include "common/operation_refused.h"
#include "platform/data_list.h"
#include "platform/error.h"
#include "shelf/shelf_register.h"

#include <QStringList>
#include <QTest>
#include <functional>
#include <utility>

namespace testing_support {

// Both lists hold exactly what the database holds (the shelves, the current shelf's goods),
// with nothing queued.
inline void listsMatchTheDatabase(const vorbel::ShelfRegister &shelves, const DriverDatabase &db)
{
    QVERIFY(!shelves.shelves()->updatesPending());
    QVERIFY(!shelves.goods()->updatesPending());
    QStringList listed;
    for (int r = 0; r < shelves.shelves()->recordCount(); ++r)
        listed << shelves.shelves()->fieldValue(r, QStringLiteral("ShelfCode")).toString();
    QCOMPARE(listed, db.rows("select ShelfCode from shelf order by ShelfCode"));
    QStringList goods;
    for (int r = 0; r < shelves.goods()->recordCount(); ++r)
        goods << shelves.goods()->fieldValue(r, QStringLiteral("InCode")).toString();
    goods.sort();
    QCOMPARE(goods, db.rows(QStringLiteral("select InCode from shelfspdz where ShelfCode='%1' order by InCode")
                                .arg(shelves.currentShelfCode())));
}

// The message of the error an operation raises, and whether it was a refusal.
inline std::pair<QString, bool> refusalOf(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const vorbel::OperationRefused &e) {
        return {e.message(), true};
    } catch (const plat::Error &e) {
        return {e.message(), false};
    }
    return {QStringLiteral("(no error)"), false};
}

} // namespace testing_support
