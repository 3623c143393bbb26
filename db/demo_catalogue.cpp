/*
 * Builds the contents of a demo shop from fixed tables and a seedable random stream. The catalogue
 * table is multiplied out into entries, makeGoods draws from these and gives each goods its codes,
 * price and date, and makeShelf lays shelves out along the zones table. The two sides meet through
 * category keys: indexByCategory groups the goods by key, and pickGoodsForShelf looks up the keys
 * that makeShelf copied from the zone. One Random passed by reference feeds the draws, so the same
 * state and the same order of calls give the same shop, and an added or dropped draw changes what
 * comes after it.
 */
#include "db/demo_catalogue.h"

#include <QDate>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace vorbel::demo::detail {

// The SplitMix64 generator. The state moves on by an odd constant, so it passes through all 2^64
// values before it repeats, and the shifts and odd multiplications that follow can each be undone,
// so two different states never give the same output.
std::uint64_t Random::next()
{
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Gives 0 to n - 1. With n of 1 or less the answer is 0 and no number is drawn, so such a call
// leaves the stream where it was.
int Random::below(int n)
{
    // The modulo bias is far below anything demo data could show.
    return n <= 1 ? 0 : int(next() % std::uint64_t(n));
}

// The top 53 bits, as many as a double holds exactly, are divided by 2^53. The result starts at 0
// and stays below 1, which keeps shopPrice's factor under its upper end.
double Random::unit()
{
    return double(next() >> 11) * (1.0 / 9007199254740992.0);
}

// The length in bytes that a text takes in GBK, counted without converting it: one for ASCII, two
// for other characters. 红烧牛肉面 counts 10, and 550ml*24 counts 8.
int gbkWidth(const QString &text)
{
    int width = 0;
    for (const QChar c : text)
        width += c.unicode() < 0x80 ? 1 : 2;
    return width;
}

// Needs twelve decimal digits. Digits at even positions count once, those at odd positions three
// times, and the check digit fills the sum up to a multiple of ten. For 691000000000 the sum is 6
// + 27 + 1 = 34, so the digit is 6; the outer remainder turns a 10 into 0 when the sum already
// ends in 0.
QChar ean13CheckDigit(const QString &twelveDigits)
{
    int sum = 0;
    for (int i = 0; i < 12; ++i) {
        const int digit = twelveDigits.at(i).digitValue();
        sum += (i % 2 == 0) ? digit : 3 * digit;
    }
    return QChar(u'0' + (10 - sum % 10) % 10);
}

namespace {

QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

struct Product {
    const char *name;
    double price; // retail price of the first size, before the brand's and the shop's touch
};

struct Size {
    const char *specs;  // the goods' specs (pack size)
    const char *suffix; // written after the name; empty for the plain item
    double factor;      // price relative to the first size
};

// One block of the catalogue. The lists only refer to their elements and do not own them, so a
// Category is good for as long as the static table in catalogue() that holds it.
struct Category {
    // Ties goods to shelves: zones() names the same keys, and they must match letter for letter.
    const char *key;
    // Need not be unique: beer and liquor share 18, toothpaste and toothbrush share 32. The
    // running serial in makeGoods keeps the codes apart.
    int number; // leading digits of the internal code
    std::initializer_list<const char *> brands;
    std::initializer_list<Product> products;
    std::initializer_list<Size> sizes;
};

// Brands × products × sizes. A brand that stands in two categories is the same maker there
// and shares its bar code prefix.
const std::initializer_list<Category> &catalogue()
{
    // The order of this table is part of the result. A category's position is what CatalogueEntry
    // stores, and brands get their maker numbers in the order they first appear, so a brand put in
    // the middle shifts the bar codes of the makers after it.
    static const std::initializer_list<Category> categories = {
        {"noodle", 11,
         {"康师傅", "统一", "今麦郎", "白象", "五谷道场", "日清", "华丰"},
         {{"红烧牛肉面", 3.5}, {"老坛酸菜牛肉面", 3.5}, {"香辣牛肉面", 3.5}, {"鲜虾鱼板面", 3.5},
          {"葱香排骨面", 3.5}, {"番茄鸡蛋面", 3.8}, {"酸辣粉", 5.5}, {"麻辣牛肉面", 3.5},
          {"海鲜面", 4.0}},
         {{"105g", "", 1.0}, {"5包/袋", "五连包", 4.6}, {"120g", "桶装", 1.4},
          {"12桶/箱", "整箱", 16.0}}},
        {"dairy", 12,
         {"蒙牛", "伊利", "光明", "三元", "君乐宝", "新希望", "完达山"},
         {{"纯牛奶", 3.0}, {"高钙牛奶", 3.3}, {"低脂牛奶", 3.3}, {"早餐奶", 3.0},
          {"核桃牛奶", 3.5}, {"原味酸奶", 4.5}, {"草莓味酸奶", 4.8}, {"儿童成长牛奶", 4.2}},
         {{"250ml", "250ml", 1.0}, {"250ml*12", "250ml*12", 11.0}, {"1L", "1L", 3.4}}},
        {"drink", 13,
         {"农夫山泉", "娃哈哈", "康师傅", "统一", "怡宝", "景田", "今麦郎"},
         {{"矿泉水", 1.5}, {"纯净水", 1.2}, {"冰红茶", 3.0}, {"绿茶", 3.0}, {"茉莉清茶", 3.0},
          {"蜂蜜柚子茶", 4.0}, {"柠檬茶", 3.5}, {"苏打水", 4.0}, {"橙汁", 4.5}, {"酸梅汤", 4.0}},
         {{"550ml", "550ml", 1.0}, {"1.5L", "1.5L", 2.0}, {"550ml*24", "整箱", 22.0}}},
        {"snack", 14,
         {"乐事", "好丽友", "旺旺", "上好佳", "盼盼", "徐福记", "三只松鼠", "良品铺子"},
         {{"原味薯片", 6.5}, {"黄瓜味薯片", 6.5}, {"番茄味薯片", 6.5}, {"雪饼", 8.0},
          {"仙贝", 8.0}, {"虾条", 4.5}, {"蛋黄派", 12.0}, {"夹心饼干", 7.0}, {"苏打饼干", 6.0},
          {"每日坚果", 39.0}, {"牛肉干", 25.0}},
         {{"70g", "", 1.0}, {"145g", "145g", 1.8}, {"400g", "家庭装", 4.2}}},
        {"oil", 15,
         {"金龙鱼", "福临门", "鲁花", "胡姬花", "多力", "长寿花"},
         {{"一级大豆油", 12.0}, {"压榨花生油", 28.0}, {"玉米油", 16.0}, {"葵花籽油", 18.0},
          {"食用调和油", 13.0}, {"菜籽油", 15.0}},
         {{"900ml", "900ml", 0.9}, {"1.8L", "1.8L", 1.8}, {"5L", "5L", 5.0}}},
        {"grain", 16,
         {"金龙鱼", "福临门", "中粮", "五常", "北大荒", "香满园"},
         {{"东北大米", 14.0}, {"长粒香米", 16.0}, {"泰国香米", 24.0}, {"糯米", 18.0},
          {"小麦粉", 11.0}, {"饺子粉", 12.0}, {"富强粉", 12.0}},
         {{"2.5kg", "2.5kg", 1.0}, {"5kg", "5kg", 1.9}, {"10kg", "10kg", 3.7}}},
        {"season", 17,
         {"海天", "李锦记", "太太乐", "千禾", "厨邦", "恒顺", "加加"},
         {{"生抽", 7.5}, {"老抽", 7.5}, {"味极鲜酱油", 9.9}, {"蚝油", 8.5}, {"香醋", 5.5},
          {"陈醋", 6.5}, {"料酒", 5.0}, {"香油", 15.0}},
         {{"500ml", "500ml", 1.0}, {"1.9L", "1.9L", 3.2}}},
        {"beer", 18,
         {"青岛", "雪花", "燕京", "百威", "哈尔滨"},
         {{"纯生啤酒", 5.0}, {"经典啤酒", 4.0}, {"冰爽啤酒", 3.5}, {"小麦啤酒", 6.0},
          {"黑啤", 7.0}},
         {{"330ml", "330ml罐", 1.0}, {"500ml", "500ml罐", 1.3}, {"500ml*12", "整箱", 14.0}}},
        {"liquor", 18,
         {"牛栏山", "红星", "泸州老窖", "汾酒", "洋河", "郎酒"},
         {{"清香型白酒", 45.0}, {"浓香型白酒", 88.0}, {"酱香型白酒", 168.0}, {"陈酿", 58.0}},
         {{"500ml", "500ml", 1.0}, {"125ml", "125ml", 0.3}}},
        {"candy", 19,
         {"大白兔", "徐福记", "阿尔卑斯", "德芙", "金丝猴", "喔喔"},
         {{"奶糖", 9.9}, {"水果糖", 7.5}, {"巧克力", 15.0}, {"棒棒糖", 6.0}, {"酥心糖", 8.5},
          {"软糖", 8.0}, {"薄荷糖", 7.0}},
         {{"100g", "", 1.0}, {"228g", "228g", 2.0}, {"500g", "500g袋", 4.1}}},
        {"brew", 20,
         {"雀巢", "麦斯威尔", "南方", "立顿", "桂格", "西麦", "香飘飘"},
         {{"速溶咖啡", 35.0}, {"奶茶", 18.0}, {"黑芝麻糊", 16.0}, {"燕麦片", 19.0},
          {"红茶包", 22.0}, {"豆奶粉", 17.0}, {"藕粉", 15.0}},
         {{"300g", "300g", 1.0}, {"500g", "500g", 1.6}, {"1kg", "1kg", 3.0}}},
        {"wash", 31,
         {"海飞丝", "飘柔", "潘婷", "清扬", "舒肤佳", "六神", "力士", "多芬"},
         {{"去屑洗发水", 29.0}, {"柔顺洗发水", 27.0}, {"护发素", 26.0}, {"沐浴露", 25.0},
          {"洗面奶", 22.0}, {"洗手液", 12.0}, {"身体乳", 32.0}},
         {{"200ml", "200ml", 1.0}, {"400ml", "400ml", 1.8}, {"750ml", "750ml", 3.0}}},
        {"toothpaste", 32,
         {"高露洁", "佳洁士", "云南白药", "黑人", "舒适达", "中华"},
         {{"美白牙膏", 9.9}, {"防蛀牙膏", 8.5}, {"草本牙膏", 9.0}, {"清新口气牙膏", 9.5},
          {"抗敏感牙膏", 19.0}},
         {{"90g", "90g", 1.0}, {"140g", "140g", 1.45}, {"180g", "180g", 1.8}}},
        {"toothbrush", 32,
         {"高露洁", "佳洁士", "黑人", "中华", "狮王", "惠百施"},
         {{"软毛牙刷", 6.5}, {"儿童牙刷", 7.5}, {"竹炭牙刷", 8.0}},
         {{"1支", "", 1.0}, {"3支/组", "三支装", 2.6}, {"12支/盒", "十二支装", 9.0}}},
        {"paper", 33,
         {"维达", "清风", "心相印", "洁柔", "舒洁", "得宝"},
         {{"抽纸", 4.5}, {"卷纸", 3.5}, {"手帕纸", 1.0}, {"湿巾", 6.0}, {"厨房用纸", 7.0}},
         {{"3包/提", "三包装", 1.0}, {"6包/提", "六包装", 1.9}, {"10包/提", "十包装", 3.0}}},
        {"clean", 34,
         {"立白", "蓝月亮", "超能", "汰渍", "奥妙", "威露士", "白猫"},
         {{"洗衣液", 19.9}, {"洗衣粉", 12.0}, {"洗洁精", 9.9}, {"消毒液", 15.0},
          {"衣物柔顺剂", 18.0}, {"洁厕液", 8.5}, {"地板清洁剂", 16.0}},
         {{"1kg", "1kg", 1.0}, {"2kg", "2kg", 1.8}, {"3kg", "3kg", 2.5}}},
        {"kitchen", 41,
         {"苏泊尔", "爱仕达", "双立人", "美的", "九阳", "炊大皇", "乐扣乐扣"},
         {{"不粘炒锅", 129.0}, {"汤锅", 99.0}, {"菜刀", 59.0}, {"砧板", 39.0}, {"保鲜盒", 29.0},
          {"保温杯", 79.0}, {"蒸锅", 119.0}},
         {{"小号", "小号", 1.0}, {"中号", "中号", 1.3}, {"大号", "大号", 1.6}}},
        {"stationery", 42,
         {"晨光", "得力", "真彩", "齐心", "白雪", "中华"},
         {{"中性笔", 2.0}, {"铅笔", 1.0}, {"圆珠笔", 1.5}, {"记号笔", 3.0}, {"荧光笔", 3.0},
          {"白板笔", 3.5}, {"自动铅笔", 5.0}, {"彩色铅笔", 1.5}},
         {{"1支", "", 1.0}, {"3支/卡", "三支装", 2.8}, {"12支/盒", "十二支装", 10.0}}},
        {"household", 43,
         {"茶花", "妙洁", "美丽雅", "太力", "佳帮手"},
         {{"垃圾袋", 9.9}, {"保鲜膜", 12.0}, {"保鲜袋", 8.0}, {"衣架", 15.0}, {"拖把", 39.0},
          {"收纳箱", 49.0}, {"洗碗布", 6.0}},
         {{"小号", "小号", 1.0}, {"中号", "中号", 1.3}, {"大号", "大号", 1.6}}},
        {"frozen", 51,
         {"双汇", "雨润", "金锣", "思念", "三全", "湾仔码头", "安井"},
         {{"火腿肠", 9.9}, {"烤肠", 15.0}, {"猪肉水饺", 16.0}, {"三鲜水饺", 18.0}, {"汤圆", 12.0},
          {"鱼丸", 13.0}, {"香菇贡丸", 15.0}},
         {{"240g", "240g", 1.0}, {"500g", "500g", 1.9}, {"1kg", "1kg", 3.6}}},
        {"imported", 21,
         {"乐天", "格力高", "明治", "百乐顺", "健达", "好时"},
         {{"巧克力派", 19.0}, {"饼干棒", 9.9}, {"曲奇饼干", 25.0}, {"威化饼", 12.0},
          {"巧克力豆", 15.0}},
         {{"50g", "50g", 1.0}, {"150g", "150g", 2.6}}},
        {"appliance", 61,
         {"美的", "九阳", "苏泊尔", "小熊", "飞利浦"},
         {{"电热水壶", 129.0}, {"豆浆机", 299.0}, {"电饭煲", 259.0}, {"电吹风", 139.0},
          {"榨汁机", 199.0}, {"电磁炉", 229.0}},
         {{"标准款", "", 1.0}, {"升级款", "升级款", 1.35}}},
    };
    return categories;
}

struct CatalogueEntry {
    // Position in catalogue(), not the category's number, which can repeat.
    int category;
    int brand;   // maker number, shared across categories
    QString fname;
    QString specs;
    double price;
};

// Walks brands, products and sizes in table order, so the entries of a category stand together and
// an entry's index follows the catalogue. makeGoods relies on this when it sorts indices.
QVector<CatalogueEntry> catalogueEntries()
{
    QHash<QString, int> makers;
    QVector<CatalogueEntry> entries;
    int categoryIndex = 0;
    for (const Category &category : catalogue()) {
        for (const char *brandText : category.brands) {
            const QString brand = u8(brandText);
            // The size of the map is the next free number, and value() returns it only for a brand
            // not met before. 康师傅 gets 0 under noodle and is found again under drink with the same
            // 0, so numbers have no gaps and inserting again changes nothing.
            const int maker = int(makers.size());
            const int brandNo = makers.value(brand, maker);
            makers.insert(brand, brandNo);
            for (const Product &product : category.products) {
                for (const Size &size : category.sizes) {
                    const QString fname = brand + u8(product.name) + u8(size.suffix);
                    const QString specs = u8(size.specs);
                    // The server's columns hold 30 and 12 bytes; longer names are left out.
                    if (gbkWidth(fname) > 30 || gbkWidth(specs) > 12)
                        continue;
                    // The price is still the list price for this size: a 3.5 noodle in the pack of
                    // five has 3.5 * 4.6 = 16.1. shopPrice varies it later.
                    entries.append({categoryIndex, brandNo, fname, specs, product.price * size.factor});
                }
            }
        }
        ++categoryIndex;
    }
    return entries;
}

// A shop's price: a little above or below the list price, ending in .50 or .90 as price tags do.
double shopPrice(double listPrice, Random &random)
{
    // The factor runs from 0.92 to just under 1.08. Below 10 the price goes to the nearest half,
    // at least 0.5, so 3.3 becomes 3.5. From 10 on, one in four is rounded to a whole number and
    // the others keep their whole part and end in .9, so 16.1 becomes 16 or 16.9. That choice
    // costs a second draw, which cheaper goods do not make.
    const double price = listPrice * (0.92 + 0.16 * random.unit());
    if (price < 10)
        return std::max(0.5, std::round(price * 2) / 2);
    if (random.below(4) == 0)
        return std::round(price);
    return std::floor(price) + 0.9;
}

template <typename T>
void shuffle(QVector<T> &items, Random &random)
{
    // Fisher-Yates from the back: the element for place i is drawn from 0 to i, with i itself
    // included, so an element may stay where it is and each order is equally likely but for the
    // tiny bias of below().
    for (qsizetype i = items.size() - 1; i > 0; --i)
        std::swap(items[i], items[random.below(int(i + 1))]);
}

// Chinese numerals for 1 to 99; anything else comes back in plain digits, so a zone with a
// hundredth shelf still gets a name.
QString chineseNumber(int n)
{
    static const QString digits = u8("零一二三四五六七八九");
    if (n < 1 || n > 99)
        return QString::number(n);
    if (n < 10)
        return digits.at(n);
    // The one of the teens is not spoken and a zero at the end is dropped: 10 gives 十, 12 gives
    // 十二, 20 gives 二十 and 35 gives 三十五.
    const QString tens = n / 10 == 1 ? QString() : QString(digits.at(n / 10));
    const QString ones = n % 10 == 0 ? QString() : QString(digits.at(n % 10));
    return tens + u8("十") + ones;
}

struct Zone {
    const char *zone;
    const char *unit;
    const char *type;
    const char *specs;
    // A code from departments(), there of type S or C, the two that may own shelves.
    const char *dept;
    // Keys of catalogue(). A key that is not found there adds no goods to the shelf in
    // pickGoodsForShelf.
    std::initializer_list<const char *> categories;
    const char *remark = nullptr; // always written; others get one of kRemarks now and then
};

// The demo shop's floor, A01..C10.
const std::initializer_list<Zone> &zones()
{
    // The row number is the shelf index that makeShelf gets, so the eleventh row becomes B01 and
    // the first cooler C01. A zone with several shelves has several rows; a row put in between
    // moves the later ones to other codes.
    static const std::initializer_list<Zone> floor = {
        {"饮料区", "货架", "标准货架", "1200*450*1800 5层", "01", {"drink"}},
        {"饮料区", "货架", "标准货架", "1200*450*1800 5层", "01", {"drink"}},
        {"乳品区", "货架", "标准货架", "1200*450*1600 4层", "01", {"dairy"}},
        {"乳品区", "货架", "标准货架", "1200*450*1600 4层", "01", {"dairy"}},
        {"方便食品区", "货架", "标准货架", "1200*450*1800 5层", "01", {"noodle"}},
        {"方便食品区", "货架", "标准货架", "1200*450*1800 5层", "01", {"noodle"}},
        {"休闲食品区", "货架", "标准货架", "1200*450*1800 5层", "01", {"snack"}},
        {"休闲食品区", "货架", "标准货架", "1200*450*1800 5层", "01", {"snack", "imported"}},
        {"粮油区", "货架", "重型货架", "1500*600*2000 4层", "01", {"oil", "grain"}},
        {"调味品区", "货架", "标准货架", "1200*400*1600 5层", "01", {"season"}},
        {"洗护区", "货架", "标准货架", "1200*450*1800 5层", "04", {"wash"}},
        {"洗护区", "货架", "标准货架", "1200*450*1800 5层", "04", {"wash"}},
        {"纸品区", "货架", "标准货架", "1200*600*1800 4层", "04", {"paper"}},
        {"清洁用品区", "货架", "标准货架", "1200*600*1800 4层", "04", {"clean"}},
        {"厨具区", "货架", "挂网货架", "1200*450*1800 挂钩", "02", {"kitchen"}},
        {"文具区", "货架", "挂网货架", "900*400*1600 挂钩", "02", {"stationery"}},
        {"日用百货区", "货架", "标准货架", "1200*450*1800 5层", "02", {"household"}},
        {"口腔护理区", "货架", "标准货架", "900*400*1600 5层", "04", {"toothpaste", "toothbrush"}},
        {"小家电区", "货架", "展示货架", "1500*600*1800 3层", "05", {"appliance"}},
        {"收银区", "端架", "端架", "600*300*1400 4层", "01", {"candy", "toothbrush"}},
        {"冷藏区", "冷柜", "冷藏柜", "1875*800*2000 立式", "03", {"dairy", "frozen"}, "冷链商品，保持0-4度"},
        {"冷藏区", "冷柜", "冷藏柜", "1875*800*2000 立式", "03", {"frozen"}, "冷链商品，保持0-4度"},
        {"冷冻区", "冷柜", "冷冻柜", "2000*850*900 卧式", "03", {"frozen"}, "保持-18度以下"},
        {"酒水区", "货架", "标准货架", "1200*450*1800 5层", "01", {"beer"}},
        {"酒水区", "货架", "展示货架", "1200*450*1800 5层", "01", {"liquor"}},
        {"糖果区", "货架", "标准货架", "1200*450*1600 5层", "01", {"candy"}},
        {"冲调区", "货架", "标准货架", "1200*450*1800 5层", "01", {"brew"}},
        {"促销区", "堆头", "堆头", "1200*1000*800", "01", {"drink", "snack", "noodle"}},
        {"促销区", "堆头", "堆头", "1200*1000*800", "04", {"clean", "paper"}},
        {"进口食品区", "货架", "标准货架", "1200*450*1800 5层", "01", {"imported"}},
    };
    return floor;
}

const char *const kRemarks[] = {
    "靠近入口", "每周一补货", "促销商品优先陈列", "注意保质期，先进先出", "高层取货请用梯子",
    "新品试销", "每日盘点",
};

} // namespace

QVector<DeptRow> departments()
{
    // Only S and C are sales floors that shelves may belong to.
    return {
        {"01", u8("食品部"), "S"}, {"02", u8("百货部"), "C"}, {"03", u8("生鲜部"), "S"},
        {"04", u8("日化部"), "C"}, {"05", u8("家电部"), "C"}, {"06", u8("财务部"), "F"},
        {"07", u8("采购部"), "P"}, {"08", u8("仓储部"), "W"}, {"09", u8("行政部"), "O"},
    };
}

// The administrator must stay last: makeShelf draws the person in charge from all entries but the
// last, so a user appended after QUILT would make QUILT a candidate.
QVector<UserRow> users()
{
    // QUILT is the report-design user's code.
    return {
        {"0001", u8("张伟")}, {"0002", u8("李娜")}, {"0003", u8("王芳")},
        {"0004", u8("刘洋")}, {"QUILT", u8("系统管理员")},
    };
}

QVector<QueryItemRow> queryItems()
{
    // Items 10 to 12 carry SQL in pieces that are only complete once the condition stands between
    // them, so brackets must balance across the pieces of an item. Item 12 opens two, one alone
    // and one before its select, and closes both with its last piece. The lists of sample values
    // end each value with a bar, the last one included.
    const QString goods = QStringLiteral("goods");
    QVector<QueryItemRow> items = {
        {goods, 1, u8("商品编码"), "incode", "C", {}, {}, {}, "1", {}},
        {goods, 2, u8("商品条码"), "barcode", "C", {}, {}, {}, "1", u8("6910|6911|6912|")},
        {goods, 3, u8("商品名称"), "fname", "C", {}, {}, {}, "1", u8("康师傅|蒙牛|农夫山泉|牙膏|")},
        {goods, 4, u8("规格"), "specs", "C", {}, {}, {}, "1", u8("500g|1kg|250ml|12支/盒|")},
        {goods, 5, u8("零售价"), "snprc", "N", {}, {}, {}, "1", u8("5|10|50|100|")},
        {goods, 6, u8("进货日期"), "indate", "D", {}, {}, {}, "1", u8("2023-01-01|2024-01-01|")},
        {goods, 7, u8("已入帐商品"), "IsPosted", "T", {}, {}, {}, "1", {}},
        {goods, 8, u8("未入帐商品"), "IsPosted", "F", {}, {}, {}, "1", {}},
        {goods, 9, u8("入帐状态"), "IsPosted", "A", {}, {}, {}, "1", {}},
        // Goods standing on a given shelf (the add-goods query already leaves out the shelf
        // being filled).
        {goods, 10, u8("所在货架"), "ShelfCode", "C",
         "incode in (select incode from shelfspdz where", ")", {}, "2", u8("A01|A02|B01|C01|")},
        // Goods standing on any shelf of a department.
        {goods, 11, u8("货架部门"), "s.GrpNo", "C",
         "incode in (select d.InCode from shelfspdz d, shelf s where d.ShelfCode = s.ShelfCode and",
         ")", {}, "2", u8("01|02|03|04|05|")},
        // A code, together with every goods that shares its bar code.
        {goods, 12, u8("商品编码(含同条码)"), "incode", "C",
         "(", "or barcode in (select barcode from goods where", "))", "3", {}},
    };
    // Numbering starts again at 1 here, since the items are counted separately for goods and
    // shelf.
    const QString shelf = QStringLiteral("shelf");
    items.append({shelf, 1, u8("货架编号"), "ShelfCode", "C", {}, {}, {}, "1", {}});
    items.append({shelf, 2, u8("货架名称"), "ShelfName", "C", {}, {}, {}, "1", u8("饮料区|冷藏区|")});
    items.append({shelf, 3, u8("所属部门"), "GrpNo", "C", {}, {}, {}, "1", u8("01|02|03|04|05|")});
    return items;
}

QStringList reportNames()
{
    // Only the first two are templates of the shelf-goods report (its name and two characters);
    // the shelf check's result prints with the next.
    return {u8("货架商品对照01"), u8("货架商品对照02"), u8("货架盘点结果01"), u8("货架商品对照-10"), u8("货架商品对照"),
            u8("销售日报01"), u8("销售日报02"), u8("商品价签01")};
}

// Returns count goods, in catalogue order. Codes are unique within one call only, because the
// serial and the counters per maker start afresh each time.
QVector<GoodsRow> makeGoods(int count, Random &random)
{
    const QVector<CatalogueEntry> entries = catalogueEntries();
    const auto &categories = catalogue();

    // Which catalogue entries the shop stocks: all of them in random order, as often as needed.
    QVector<int> chosen;
    chosen.reserve(count);
    // Each round is the whole catalogue in a new random order, and the last is cut to what is
    // still needed. No entry comes a second time before all have come once: with count no larger
    // than the catalogue, no goods repeats.
    while (chosen.size() < count) {
        QVector<int> round(entries.size());
        for (int i = 0; i < round.size(); ++i)
            round[i] = i;
        // Shuffled before the cut below; the other way round a small shop would hold only the
        // first categories.
        shuffle(round, random);
        round.resize(std::min<qsizetype>(round.size(), count - chosen.size()));
        chosen += round;
    }
    // Codes run in catalogue order, as a shop enters goods category by category.
    std::stable_sort(chosen.begin(), chosen.end());

    const QDate firstDay(2022, 1, 1);
    // Counted per maker across categories, because a brand found in two of them uses one bar code
    // prefix and its items must not collide.
    QHash<int, int> itemsPerMaker;
    QVector<GoodsRow> goods;
    goods.reserve(count);
    int serial = 0;
    for (const int e : chosen) {
        const CatalogueEntry &entry = entries.at(e);
        const Category &category = *(categories.begin() + entry.category);
        GoodsRow row;
        ++serial;
        // Two digits of category and eleven of serial make 13 characters: the first noodle is
        // 1100000000001. The serial runs on through the whole shop and does not restart with a
        // category.
        row.incode = QStringLiteral("%1%2").arg(category.number, 2, 10, QLatin1Char('0'))
                         .arg(serial, 11, 10, QLatin1Char('0'));
        const int item = itemsPerMaker[entry.brand]++;
        // Makers start 20 numbers apart, which leaves room for the next prefix when five item
        // digits run out. Brand 3 starts at 10060, and its item 100000 goes on under 10061 with
        // the item digits back at 00000.
        const int maker = 10000 + entry.brand * 20 + item / 100000;
        // A sixth digit would make the code too long for the twelve digits that the check digit is
        // worked out from, so it stops here instead.
        if (maker > 99999)
            throw std::length_error("too many goods for the bar code range of one maker");
        const QString twelve = QStringLiteral("69%1%2").arg(maker, 5, 10, QLatin1Char('0'))
                                   .arg(item % 100000, 5, 10, QLatin1Char('0'));
        // The first item of brand 0 has 69, 10000 and 00000, and with its check digit 6 becomes
        // 6910000000006.
        row.barcode = twelve + ean13CheckDigit(twelve);
        row.fname = entry.fname;
        row.specs = entry.specs;
        row.snprc = shopPrice(entry.price, random);
        // 1096 days are the three years 2022 to 2024 with the leap day, so dates run from
        // 2022-01-01 to 2024-12-31.
        row.indate = firstDay.addDays(random.below(1096)).toString(QStringLiteral("yyyy-MM-dd"));
        row.isPosted = random.below(100) < 85 ? QStringLiteral("1") : QStringLiteral("0");
        row.category = QString::fromLatin1(category.key);
        goods.append(row);
    }
    return goods;
}

// Makes the shelf for an index counted from 0. zoneCounts belongs to the caller and must be the
// same map for all shelves of a shop, since it numbers the shelves within a zone in the order of
// the calls.
ShelfRow makeShelf(int index, Random &random, QHash<QString, int> &zoneCounts)
{
    const auto &floor = zones();
    const int zoneCount = int(floor.size());
    const Zone &zone = *(floor.begin() + index % zoneCount);

    // Ten shelves a letter: A01..A10, B01..B10, ..., Z01..Z10, then A11..A20 and so on.
    const int letter = (index / 10) % 26;
    // Index 25 gives letter C and number 6, so C06. Index 260 is back at letter A with 0 + 1 + 10,
    // so A11, and no code comes twice.
    const int number = index % 10 + 1 + 10 * (index / 260);

    ShelfRow shelf;
    shelf.code = QStringLiteral("%1%2").arg(QChar(u'A' + letter)).arg(number, 2, 10, QLatin1Char('0'));
    const QString zoneName = u8(zone.zone);
    // Counted up before use, so the first shelf of a zone is one. The second cooler of 冷藏区 becomes
    // 冷藏区二号冷柜.
    const int ordinal = ++zoneCounts[zoneName];
    shelf.name = zoneName + chineseNumber(ordinal) + u8("号") + u8(zone.unit);
    shelf.type = u8(zone.type);
    shelf.specs = u8(zone.specs);
    shelf.grpNo = QString::fromLatin1(zone.dept);
    const QVector<UserRow> staff = users();
    // The shop's staff look after the shelves; the administrator does not.
    shelf.fzPep = staff.at(random.below(int(staff.size()) - 1)).userscrip;
    // A zone's own remark takes no draw. Otherwise about one shelf in three gets a remark from the
    // list, and the others stay without.
    if (zone.remark)
        shelf.remark = u8(zone.remark);
    else if (random.below(3) == 0)
        shelf.remark = u8(kRemarks[random.below(int(std::size(kRemarks)))]);
    for (const char *category : zone.categories)
        shelf.categories.append(QString::fromLatin1(category));
    return shelf;
}

// Stores positions in goods, in rising order, not copies. The index fits only this vector in this
// order and has to be built again after goods are added, removed or sorted.
CategoryIndex indexByCategory(const QVector<GoodsRow> &goods)
{
    CategoryIndex index;
    for (int i = 0; i < goods.size(); ++i)
        index[goods.at(i).category].append(i);
    return index;
}

// Picks up to count different goods for a shelf and returns their positions in the goods vector
// that index was built from; goodsCount must be the size of that vector.
QVector<int> pickGoodsForShelf(const ShelfRow &shelf, const CategoryIndex &index, int goodsCount,
                               int count, Random &random)
{
    QVector<int> pool;
    for (const QString &category : shelf.categories)
        pool += index.value(category);
    // A shop far smaller than the demo may stock none or too few of a shelf's categories.
    if (pool.size() < std::min(3, goodsCount)) {
        // The pool is replaced, not topped up, by every goods of the shop, so no position stands
        // in it twice. With two goods in the shop the threshold is 2, with three or more it is 3.
        pool.resize(goodsCount);
        for (int i = 0; i < goodsCount; ++i)
            pool[i] = i;
    }
    // Without this cap the drawing loop below would never end when more goods are asked for than
    // the pool holds.
    count = std::min<int>(count, int(pool.size()));

    QVector<int> picked;
    picked.reserve(count);
    // With a pool of 40, a count of 25 is shuffled and a count of 20 is drawn. Drawing leaves the
    // pool alone and repeats a draw that hits a goods already taken; as at most half the pool is
    // wanted, each draw finds a new one more often than not.
    if (count * 2 > pool.size()) {
        // A partial shuffle when most of the pool is wanted.
        for (int i = 0; i < count; ++i) {
            // Places before i are settled, so the partner comes from i to the end and no goods is
            // picked twice.
            std::swap(pool[i], pool[i + random.below(int(pool.size()) - i)]);
            picked.append(pool.at(i));
        }
    } else {
        QSet<int> seen;
        while (picked.size() < count) {
            const int candidate = pool.at(random.below(int(pool.size())));
            if (!seen.contains(candidate)) {
                seen.insert(candidate);
                picked.append(candidate);
            }
        }
    }
    // Both ways pick in random order; sorting puts the shelf's goods back in the order of the
    // goods list.
    std::sort(picked.begin(), picked.end());
    return picked;
}

} // namespace vorbel::demo::detail
