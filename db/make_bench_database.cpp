// Makes a measurement database: the demo's reference rows, a goods catalogue of the size asked
// for (a million goods by default), shelves, and one big shelf. The file is an embedded SQLite
// database; an existing file is left as it is.
//
// Usage: vorbel_bench_db <file> [goods] [shelves] [bigShelf] [goodsOnBigShelf]

#include "db/demo_database.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: vorbel_bench_db <file> [goods] [shelves] [bigShelf] [goodsOnBigShelf]\n");
        return 2;
    }
    const int goods = args.size() > 2 ? args.at(2).toInt() : 1000000;
    const int shelves = args.size() > 3 ? args.at(3).toInt() : 5000;
    const QString bigShelf = args.size() > 4 ? args.at(4) : QStringLiteral("BIG");
    const int onBigShelf = args.size() > 5 ? args.at(5).toInt() : 10000;
    QString error;
    if (!vorbel::demo::createBenchDatabase(args.at(1), goods, shelves, bigShelf, onBigShelf, &error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
