// The filter view of the data lists: where rows read later go (after the rows read, ahead of
// the rows appended here), which rows a rebuild shows (the row being edited whatever its
// values, no deleted row), and the search over read and appended rows apart.

#include "platform/error.h"
#include "platform/filter_view.h"

#include <QTest>

using plat::FilterExpression;
using plat::FilterView;
using plat::ListRow;

namespace {

QVector<plat::FieldDef> fields()
{
    return {{QStringLiteral("code"), plat::FieldKind::Text, 0, false, false, QString()},
            {QStringLiteral("price"), plat::FieldKind::Number, 0, false, false, QString()}};
}

std::unique_ptr<ListRow> row(const QString &code, double price, bool read = true)
{
    auto r = std::make_unique<ListRow>();
    r->values = {code, price};
    r->original = read ? r->values : QVector<QVariant>();
    r->fetched = read;
    return r;
}

QString codes(const FilterView &view)
{
    QStringList out;
    for (const ListRow *r : view.rows())
        out << r->values.at(0).toString();
    return out.join(QLatin1Char(' '));
}

} // namespace

class FilterViewTest : public QObject {
    Q_OBJECT

private slots:
    // Pages read later go between the rows read and the rows appended; with the filter on,
    // only those that pass.
    void rowsReadLaterGoBeforeAppendedRows_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");
        QTest::newRow("no filter") << "" << "r1 r2 a1" << "r1 r2 r3 x4 a1" << 2 << 2;
        QTest::newRow("filter") << "code <> 'x*'" << "r1 r2 a1" << "r1 r2 r3 a1" << 2 << 1;
        QTest::newRow("filter passing none of them") << "price > 2" << "a1" << "a1" << 0 << 0;
    }
    void rowsReadLaterGoBeforeAppendedRows()
    {
        QFETCH(QString, filter);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, first);
        QFETCH(int, count);
        const QVector<plat::FieldDef> defs = fields();
        std::vector<std::unique_ptr<ListRow>> all;
        all.push_back(row(QStringLiteral("r1"), 1));
        all.push_back(row(QStringLiteral("r2"), 2));
        all.push_back(row(QStringLiteral("a1"), 5, false));
        FilterView view(defs);
        view.setFilter(FilterExpression::parse(filter));
        view.setFiltered(true);
        view.rebuild(all, nullptr);
        QCOMPARE(codes(view), before);
        auto r3 = row(QStringLiteral("r3"), 1);
        auto x4 = row(QStringLiteral("x4"), 2);
        const auto [at, added] = view.insertRead({r3.get(), x4.get()});
        QCOMPARE(codes(view), after);
        QCOMPARE(at, first);
        QCOMPARE(added, count);
    }

    // The row being edited stays while it no longer passes; deleted rows never show.
    void rebuildShowsTheRowBeingEdited()
    {
        const QVector<plat::FieldDef> defs = fields();
        std::vector<std::unique_ptr<ListRow>> all;
        all.push_back(row(QStringLiteral("r1"), 1));
        all.push_back(row(QStringLiteral("r2"), 9));
        all.push_back(row(QStringLiteral("r3"), 1));
        all.back()->deleted = true;
        FilterView view(defs);
        view.setFilter(FilterExpression::parse(QStringLiteral("price < 5")));
        view.rebuild(all, nullptr);
        QCOMPARE(codes(view), QStringLiteral("r1 r2")); // filtering is off
        view.setFiltered(true);
        view.rebuild(all, nullptr);
        QCOMPARE(codes(view), QStringLiteral("r1"));
        view.rebuild(all, all.at(1).get());
        QCOMPARE(codes(view), QStringLiteral("r1 r2"));
        // An unknown field is told before the filter is used.
        QVERIFY_THROWS_EXCEPTION(plat::Error, view.checkFields(FilterExpression::parse(QStringLiteral("nothing = 1"))));
    }

    // The search looks at read rows and appended rows apart, within the range given.
    void findLooksAtReadAndAppendedRowsApart()
    {
        const QVector<plat::FieldDef> defs = fields();
        std::vector<std::unique_ptr<ListRow>> all;
        for (const char *code : {"ab1", "AB2", "ab3"})
            all.push_back(row(QLatin1String(code), 1));
        all.push_back(row(QStringLiteral("ab0"), 1, false));
        FilterView view(defs);
        view.rebuild(all, nullptr);
        const FilterView::Match partial = FilterView::matcher(defs.at(0), QStringLiteral("AB"), false, true);
        QCOMPARE(view.find(0, partial, 0, view.size(), true), 1);
        QCOMPARE(view.find(0, partial, 2, view.size(), true), -1);
        const FilterView::Match blind = FilterView::matcher(defs.at(0), QStringLiteral("AB"), true, true);
        QCOMPARE(view.find(0, blind, 0, view.size(), true), 0);
        QCOMPARE(view.find(0, blind, 0, view.size(), false), 3);
        const FilterView::Match price = FilterView::matcher(defs.at(1), QStringLiteral("1.00"), false, false);
        QCOMPARE(view.find(1, price, 1, 2, true), 1);
        QVERIFY_THROWS_EXCEPTION(plat::Error, FilterView::matcher(defs.at(1), QStringLiteral("one"), false, false));
    }
};

QTEST_GUILESS_MAIN(FilterViewTest)
#include "test_filter_view.moc"
