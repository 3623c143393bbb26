#pragma once
// The rows of the demo database, made in memory by a fixed-seed generator (internal to
// vorbel_demo_db; demo_database.cpp writes them).

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>

namespace vorbel::demo::detail {

// SplitMix64: small, fast and fully specified, so the sequence is the same on every platform
// (the standard library's distributions are not).
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next();
    // 0 <= result < n, for n >= 1.
    int below(int n);
    // lo <= result <= hi.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // 0 <= result < 1.
    double unit();

private:
    std::uint64_t m_state;
};

// Bytes the text takes in GBK: one for ASCII, two for every other character (all the demo's
// characters are in GBK). The server's CHAR widths count these.
int gbkWidth(const QString &text);

// EAN-13 check digit of twelve digits.
QChar ean13CheckDigit(const QString &twelveDigits);

struct GoodsRow {
    QString incode;   // 13 digits: category number and a running number
    QString barcode;  // 13 digits, EAN-13 with a Chinese prefix and a valid check digit
    QString fname;
    QString specs;
    double snprc = 0; // two decimals
    QString indate;   // yyyy-MM-dd
    QString isPosted; // "1" or "0"
    QString category; // key of the catalogue category, to stock the matching shelves
};

struct ShelfRow {
    QString code;
    QString name;
    QString type;
    QString specs;
    QString grpNo;
    QString fzPep;
    QString remark;         // empty: stored as null
    QStringList categories; // catalogue categories the shelf holds
};

struct DeptRow {
    QString code;
    QString describ;
    QString dtype;
};

struct UserRow {
    QString username;
    QString userscrip;
};

struct QueryItemRow {
    QString item;
    int itemIndex = 0;
    QString itemName;
    QString fieldName;
    QString fieldtype;
    QString expr1, expr2, expr3;
    QString mark;
    QString defValue;
};

QVector<DeptRow> departments();
QVector<UserRow> users();
QVector<QueryItemRow> queryItems();
QStringList reportNames();

// `count` goods; past the number of distinct catalogue entries the names repeat with new codes.
QVector<GoodsRow> makeGoods(int count, Random &random);

// The shelf at position `index` (0-based) of the demo's layout: A01..A10, B01..B10, C01..C10
// for the first thirty, then further letters and numbers. Shelves of one zone are numbered in
// their names one after another; `zoneCounts` keeps that count across calls.
ShelfRow makeShelf(int index, Random &random, QHash<QString, int> &zoneCounts);

// Positions of the goods of each category.
using CategoryIndex = QHash<QString, QVector<int>>;
CategoryIndex indexByCategory(const QVector<GoodsRow> &goods);

// Up to `count` distinct goods positions for the shelf, from the goods of its categories, or
// from all `goodsCount` goods when fewer than three of them are stocked. In ascending order.
QVector<int> pickGoodsForShelf(const ShelfRow &shelf, const CategoryIndex &index, int goodsCount,
                               int count, Random &random);

} // namespace vorbel::demo::detail
