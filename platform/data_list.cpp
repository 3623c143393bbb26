#include "data_list.h"
#include "code_page_width.h"
#include "error.h"
#include "sql_text.h"

#include <QSet>

#include <cmath>

namespace plat {

struct DataList::Row {
    QVector<QVariant> values;   // every field, stored and calculated
    QVector<QVariant> original; // as read (empty for an appended row)
    bool inserted = false;      // appended and posted, not yet committed
    bool deleted = false;
    bool calcStale = false;     // a stored value changed since the calculated fields were filled
    bool fetched = false;       // read from the result (not appended)
    bool written = false;       // appended or changed here: a later page may hold it again
};

namespace {

bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b;
}

bool isNumeric(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QString withThousands(const QString &digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits.at(i);
    }
    return out;
}

// The digits of a non-negative value with exactly `decimals` decimals, rounded half away from
// zero on the value as written with 15 significant digits, so that 1.005 rounds to 1.01 and
// 1234.5 to 1235 as a person reads them, not as their binary approximations would round.
void roundedDigits(double value, int decimals, QString &whole, QString &fraction)
{
    int wholeDigits = 1;
    for (double v = value; v >= 10; v /= 10)
        ++wholeDigits;
    const QString fixed = QString::number(value, 'f', qMax(0, 15 - wholeDigits));
    const qsizetype dot = fixed.indexOf(QLatin1Char('.'));
    whole = dot < 0 ? fixed : fixed.left(dot);
    fraction = dot < 0 ? QString() : fixed.mid(dot + 1);
    if (fraction.size() <= decimals) {
        fraction = fraction.leftJustified(decimals, QLatin1Char('0'));
        return;
    }
    const bool up = fraction.at(decimals) >= QLatin1Char('5');
    fraction.truncate(decimals);
    if (!up)
        return;
    QString all = whole + fraction;
    qsizetype i = all.size() - 1;
    for (; i >= 0; --i) {
        if (all.at(i) == QLatin1Char('9')) {
            all[i] = QLatin1Char('0');
        } else {
            all[i] = QChar(all.at(i).unicode() + 1);
            break;
        }
    }
    if (i < 0)
        all.prepend(QLatin1Char('1'));
    whole = all.left(all.size() - decimals);
    fraction = all.right(decimals);
}

} // namespace

QString formatNumber(double value, const QString &format)
{
    if (format.isEmpty() || !std::isfinite(value))
        return QString::number(value, 'g', 15);
    auto isPlaceholder = [](QChar c) {
        return c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char(',') || c == QLatin1Char('.');
    };
    qsizetype start = 0;
    while (start < format.size() && !isPlaceholder(format.at(start)))
        ++start;
    qsizetype end = format.size();
    while (end > start && !isPlaceholder(format.at(end - 1)))
        --end;
    const QString prefix = format.left(start);
    const QString suffix = format.mid(end);
    const QString body = format.mid(start, end - start);

    const bool thousands = body.contains(QLatin1Char(','));
    const qsizetype point = body.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? body : body.left(point);
    const QString fraction = point < 0 ? QString() : body.mid(point + 1);
    const int minWhole = int(whole.count(QLatin1Char('0')));
    const int minDecimals = int(fraction.count(QLatin1Char('0')));
    const int maxDecimals = minDecimals + int(fraction.count(QLatin1Char('#')));

    QString intPart, decPart;
    roundedDigits(std::fabs(value), maxDecimals, intPart, decPart);
    while (decPart.size() > minDecimals && decPart.endsWith(QLatin1Char('0')))
        decPart.chop(1);
    // Leading zeros beyond the fewest whole digits go ("0.5" with ".00" shows ".50").
    while (intPart.size() > minWhole && intPart.startsWith(QLatin1Char('0')))
        intPart.remove(0, 1);
    while (intPart.size() < minWhole)
        intPart.prepend(QLatin1Char('0'));
    if (thousands)
        intPart = withThousands(intPart);
    QString text = intPart;
    if (!decPart.isEmpty())
        text += QLatin1Char('.') + decPart;
    bool zero = true;
    for (const QChar c : intPart + decPart)
        zero = zero && (c == QLatin1Char('0') || c == QLatin1Char(','));
    if (value < 0 && !zero)
        text.prepend(QLatin1Char('-'));
    return prefix + text + suffix;
}

QString recordChangedMessage()
{
    return QStringLiteral("该记录已被其他用户修改或删除！");
}

DataList::DataList(QObject *parent) : QObject(parent) {}
DataList::~DataList() = default;

// ---- Statement ----

void DataList::setSql(const QString &text)
{
    close();
    m_sql = text;
    const QStringList markers = sql::prepare(text).parameters;
    QStringList names;
    QVector<QVariant> values;
    for (const QString &marker : markers) {
        bool known = false;
        for (const QString &n : std::as_const(names))
            known = known || n.compare(marker, Qt::CaseInsensitive) == 0;
        if (known)
            continue;
        names << marker;
        values << param(marker);
    }
    m_paramNames = names;
    m_paramValues = values;
}

void DataList::setParam(const QString &name, const QVariant &value)
{
    for (int i = 0; i < m_paramNames.size(); ++i) {
        if (m_paramNames.at(i).compare(name, Qt::CaseInsensitive) == 0) {
            m_paramValues[i] = value;
            return;
        }
    }
    throw Error(QStringLiteral("Parameter '%1' not found").arg(name));
}

QVariant DataList::param(const QString &name) const
{
    for (int i = 0; i < m_paramNames.size(); ++i)
        if (m_paramNames.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return m_paramValues.at(i);
    return QVariant();
}

// ---- Fields ----

void DataList::addField(const FieldDef &field)
{
    if (isOpen())
        throw Error(QStringLiteral("Fields cannot be added to an open list"));
    for (const FieldDef &d : std::as_const(m_declared))
        if (d.name.compare(field.name, Qt::CaseInsensitive) == 0)
            throw Error(QStringLiteral("Duplicate field name '%1'").arg(field.name));
    m_declared.append(field);
    if (!field.displayFormat.isEmpty())
        m_formats.insert(field.name.toLower(), field.displayFormat);
    m_fields = m_declared;
    applyFormats();
}

void DataList::addTextField(const QString &name, int width, bool fixedWidth)
{
    addField(FieldDef{name, FieldKind::Text, width, fixedWidth, false, QString()});
}

void DataList::addNumberField(const QString &name)
{
    addField(FieldDef{name, FieldKind::Number, 0, false, false, QString()});
}

void DataList::addCalculatedField(const QString &name, FieldKind kind, int width)
{
    addField(FieldDef{name, kind, width, false, true, QString()});
}

void DataList::clearFields()
{
    if (isOpen())
        throw Error(QStringLiteral("Fields cannot be removed from an open list"));
    m_declared.clear();
    m_fields.clear();
}

int DataList::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QStringList DataList::fieldNames() const
{
    QStringList names;
    for (const FieldDef &d : m_fields)
        names << d.name;
    return names;
}

int DataList::requireField(const QString &name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw Error(QStringLiteral("Field '%1' not found").arg(name));
    return i;
}

void DataList::setDisplayFormat(const QString &field, const QString &format)
{
    if (isOpen())
        requireField(field);
    m_formats.insert(field.toLower(), format);
    applyFormats();
    if (isOpen())
        emit rowChanged(-1);
}

// ---- Opening ----

namespace {
ServerKind serverOf(const QString &databaseName)
{
    const Connection *c = Connection::byName(databaseName);
    return c ? c->server().kind : ServerKind::Other;
}

QString keyText(const QVector<QVariant> &values, const QVector<int> &keys)
{
    // Codes compare as the database compares them: without regard to case.
    QString text;
    for (int k : keys)
        text += (k >= 0 && k < values.size() ? values.at(k).toString().toLower() : QString()) + QChar(0x1f);
    return text;
}
} // namespace

void DataList::bindParams(Query &query) const
{
    for (int i = 0; i < m_paramNames.size(); ++i)
        if (query.hasParam(m_paramNames.at(i)))
            query.setParam(m_paramNames.at(i), m_paramValues.at(i));
}

void DataList::setUpFields(const QStringList &columns, const QVector<QVector<QVariant>> &rows)
{
    const auto columnOf = [&columns](const QString &name) {
        for (int c = 0; c < columns.size(); ++c)
            if (columns.at(c).compare(name, Qt::CaseInsensitive) == 0)
                return c;
        return -1;
    };
    bool declaredStored = false;
    for (const FieldDef &d : std::as_const(m_declared))
        declaredStored = declaredStored || !d.calculated;
    QVector<FieldDef> fields;
    QVector<int> source;
    if (declaredStored) {
        fields = m_declared;
        for (const FieldDef &d : std::as_const(fields)) {
            const int column = columnOf(d.name);
            if (!d.calculated && column < 0)
                throw Error(QStringLiteral("Field '%1' not found").arg(d.name));
            source << column;
        }
    } else {
        // A column named as a declared calculated field is that field, read with the row.
        QSet<int> lookedUp;
        for (const FieldDef &d : std::as_const(m_declared))
            if (columnOf(d.name) >= 0)
                lookedUp.insert(columnOf(d.name));
        const QStringList &names = columns;
        for (int c = 0; c < names.size(); ++c) {
            if (lookedUp.contains(c))
                continue;
            FieldDef d;
            d.name = names.at(c);
            for (const auto &values : rows) {
                if (!values.at(c).isNull()) {
                    d.kind = isNumeric(values.at(c)) ? FieldKind::Number : FieldKind::Text;
                    break;
                }
            }
            fields << d;
            source << c;
        }
        for (const FieldDef &d : std::as_const(m_declared)) {
            fields << d;
            source << columnOf(d.name);
        }
    }
    m_fields = fields;
    m_source = source;
    applyFormats();
    m_keyIndex.clear();
    for (const QString &key : std::as_const(m_keyFields))
        m_keyIndex << fieldIndex(key);
    m_afterSource.clear();
    if (m_page)
        for (const QString &column : m_page->afterColumns())
            m_afterSource << columnOf(column);
}

bool DataList::calculatedFromResult() const
{
    for (int f = 0; f < m_fields.size(); ++f)
        if (m_fields.at(f).calculated && m_source.value(f, -1) < 0)
            return false;
    return true;
}

void DataList::rememberLast(const QVector<QVector<QVariant>> &rows)
{
    if (!m_page || rows.isEmpty())
        return;
    m_more = rows.size() >= m_pageSize;
    m_last.clear();
    for (int column : std::as_const(m_afterSource))
        m_last << (column >= 0 ? rows.last().at(column) : QVariant());
}

// Values the field keeps exactly as the database gave them: most of any result.
static bool keptAsRead(const FieldDef &def, const QVariant &value)
{
    if (value.isNull())
        return false;
    const int type = value.typeId();
    return (def.kind == FieldKind::Number && type == QMetaType::Double)
        || (def.kind == FieldKind::Text && type == QMetaType::QString && !def.fixedWidth);
}

std::vector<std::unique_ptr<DataList::Row>> DataList::takeRows(QVector<QVector<QVariant>> &&rows)
{
    // Rows appended or re-keyed here may come back in a later page: they are held already.
    QSet<QString> written;
    if (!m_keyIndex.isEmpty() && !m_keyIndex.contains(-1))
        for (const auto &r : m_rows)
            if (r->written)
                written.insert(keyText(r->values, m_keyIndex));
    std::vector<std::unique_ptr<Row>> out;
    out.reserve(rows.size());
    const int count = int(m_fields.size());
    // Each field at its column (the usual case when the list takes the result's columns): the
    // row keeps the query's values, put right where they need it.
    bool inPlace = true;
    for (int f = 0; f < count; ++f)
        inPlace = inPlace && (m_source.at(f) == f || m_source.at(f) < 0);
    const int *source = m_source.constData();
    const FieldDef *fields = m_fields.constData();
    for (QVector<QVariant> &values : rows) {
        auto row = std::make_unique<Row>();
        if (inPlace) {
            row->values = std::move(values);
            row->values.resize(count);
            QVariant *value = row->values.data();
            for (int f = 0; f < count; ++f, ++value)
                if (source[f] < 0)
                    *value = QVariant();
                else if (!keptAsRead(fields[f], *value))
                    *value = readValue(fields[f], std::move(*value));
        } else {
            row->values.resize(count);
            for (int f = 0; f < count; ++f) {
                const int column = m_source.at(f);
                if (column >= 0)
                    row->values[f] = readValue(m_fields.at(f), std::move(values[column]));
            }
        }
        values = QVector<QVariant>();
        if (!written.isEmpty() && written.contains(keyText(row->values, m_keyIndex)))
            continue;
        row->original = row->values; // shared until the row is edited
        row->fetched = true;
        out.push_back(std::move(row));
    }
    return out;
}

std::vector<std::unique_ptr<DataList::Row>> DataList::readPage(bool rest)
{
    Query query;
    query.setDatabaseName(m_databaseName);
    QVector<bool> nulls;
    for (const QVariant &v : std::as_const(m_last))
        nulls << v.isNull();
    query.setSql(m_page->nextPage(rest ? 0 : m_pageSize, nulls));
    bindParams(query);
    for (int i = 0; i < m_last.size(); ++i)
        if (query.hasParam(sql::PageStatement::parameterName(i)))
            query.setParam(sql::PageStatement::parameterName(i), m_last.at(i));
    query.open();
    QVector<QVector<QVariant>> rows = query.takeRows();
    m_more = false;
    rememberLast(rows);
    if (rest)
        m_more = false;
    return takeRows(std::move(rows));
}

void DataList::open()
{
    openUsing([this] { openRows(); });
}

void DataList::openOnRows(const QStringList &columns, QVector<QVector<QVariant>> rows)
{
    openUsing([&] {
        resetReading();
        takeOpened(columns, std::move(rows));
    });
}

void DataList::openUsing(const std::function<void()> &fill)
{
    // Closed without telling the views: they hear of the new rows, or of the closed list when
    // opening fails, once.
    const bool wasOpen = isOpen();
    {
        const QSignalBlocker quiet(this);
        close();
    }
    try {
        fill();
    } catch (...) {
        const bool told = isOpen();
        close(); // tells the views when rows had come in
        if (wasOpen && !told) {
            emit rowsReset();
            emit stateChanged(m_state);
            emit currentRowChanged(m_current);
        }
        throw;
    }
    m_bof = true;
    m_eof = m_view.isEmpty();
    emit rowsReset();
    emit stateChanged(m_state);
    emit currentRowChanged(m_current);
    notifyDataChanged();
    emit afterOpen();
}

void DataList::resetReading()
{
    m_serverCount = -1;
    m_countBase = m_erasedFetched = 0;
    m_page.reset();
    m_more = false;
    m_last.clear();
}

void DataList::openRows()
{
    resetReading();
    Query query;
    query.setDatabaseName(m_databaseName);
    bool paged = false;
    if (!m_keyFields.isEmpty()) {
        auto page = std::make_unique<sql::PageStatement>(m_sql, m_keyFields, serverOf(m_databaseName));
        if (page->isPageable()) {
            // A statement that its server does not take as a derived table (two columns of one
            // name, an ordering column it does not return) is read whole: its own errors are
            // the ones to show.
            try {
                query.setSql(page->firstPage(m_pageSize));
                bindParams(query);
                query.open();
                m_page = std::move(page);
                paged = true;
            } catch (const Error &) {
            }
        }
    }
    if (!paged) {
        query.setSql(m_sql);
        for (int i = 0; i < m_paramNames.size(); ++i)
            query.setParam(m_paramNames.at(i), m_paramValues.at(i));
        query.open();
    }
    takeOpened(query.fieldNames(), query.takeRows());
}

void DataList::takeOpened(const QStringList &columns, QVector<QVector<QVariant>> &&rows)
{
    setUpFields(columns, rows);
    rememberLast(rows);
    std::vector<std::unique_ptr<Row>> read = takeRows(std::move(rows));
    for (auto &r : read)
        m_rows.push_back(std::move(r));
    m_state = State::Browse;
    if (!calculatedFromResult()) {
        const QVector<Row *> all = allRows();
        calculate(all);
        for (Row *r : all)
            r->original = r->values;
    }
    checkFilterFields(m_filter);
    rebuildView(nullptr, 0);
    fillEmptyView();
}

std::pair<int, int> DataList::fetchVisible(bool rest)
{
    while (m_more) {
        std::vector<std::unique_ptr<Row>> read = readPage(rest);
        if (read.empty())
            continue;
        QVector<Row *> added;
        for (const auto &r : read)
            added << r.get();
        // Read rows go before the rows appended here, which stay at the end.
        auto at = m_rows.begin();
        while (at != m_rows.end() && (*at)->fetched)
            ++at;
        m_rows.insert(at, std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
        if (!calculatedFromResult()) {
            calculate(added);
            for (Row *r : std::as_const(added))
                r->original = r->values;
        }
        const bool filtering = m_filtered && !m_filter.isEmpty();
        QVector<Row *> visible;
        for (Row *r : std::as_const(added))
            if (!filtering || passesFilter(m_filter, *r))
                visible << r;
        if (visible.isEmpty())
            continue;
        int first = 0;
        while (first < m_view.size() && m_view.at(first)->fetched)
            ++first;
        m_view.insert(first, visible.size(), nullptr);
        std::copy(visible.begin(), visible.end(), m_view.begin() + first);
        const bool shifted = m_current >= first;
        if (shifted)
            m_current += int(visible.size());
        emit rowsInserted(first, int(visible.size()));
        if (shifted)
            emit currentRowChanged(m_current);
        return {first, int(visible.size())};
    }
    return {int(m_view.size()), 0};
}

void DataList::fillEmptyView()
{
    // A filter that hides every row held reads on until a row shows (the views are reset next).
    const QSignalBlocker quiet(this);
    if (m_view.isEmpty() && m_more) {
        fetchVisible();
        if (m_current < 0 && !m_view.isEmpty())
            m_current = 0;
    }
}

void DataList::fetchMore()
{
    requireOpen();
    fetchVisible();
}

void DataList::fetchAll()
{
    requireOpen();
    // One statement for all the rows after the last one read.
    while (m_more)
        fetchVisible(true);
}

int DataList::countAdjustment() const
{
    // Rows held that the result, as read, did not have, less rows of it deleted here.
    int n = -m_erasedFetched;
    for (const auto &r : m_rows) {
        if (!r->fetched && !r->deleted)
            ++n;
        else if (r->fetched && r->deleted)
            --n;
    }
    return n;
}

int DataList::totalCount()
{
    requireOpen();
    if (!m_more)
        return recordCount();
    if (m_filtered && !m_filter.isEmpty()) {
        fetchAll();
        return recordCount();
    }
    if (m_serverCount < 0) {
        Query query;
        query.setDatabaseName(m_databaseName);
        query.setSql(m_page->countStatement());
        bindParams(query);
        query.open();
        const int counted = query.isEmpty() ? 0 : query.field(query.fieldNames().value(0)).asInteger();
        if (m_unapplied) {
            // Changes not yet sent: the server does not count them (not kept: once sent, it would).
            int total = counted;
            for (const auto &r : m_rows) {
                if (!r->fetched && !r->deleted && hasChange(r.get()))
                    ++total;
                else if (r->fetched && r->deleted)
                    --total;
            }
            return total;
        }
        // Counted once per open; what changes here later moves it.
        m_serverCount = counted;
        m_countBase = countAdjustment();
    }
    return m_serverCount + countAdjustment() - m_countBase;
}

void DataList::close()
{
    const bool wasOpen = isOpen();
    m_state = State::Inactive;
    m_view.clear();
    m_changes.clear();
    m_rows.clear();
    m_current = -1;
    m_bof = m_eof = true;
    m_beforeEdit.clear();
    m_rowBeforeAppend = nullptr;
    m_unapplied = false;
    // Fields taken from the result go with it; declared ones stay.
    m_fields = m_declared;
    applyFormats();
    if (wasOpen) {
        emit rowsReset();
        emit stateChanged(m_state);
        emit currentRowChanged(m_current);
    }
}

void DataList::applyFormats()
{
    for (FieldDef &d : m_fields) {
        const auto it = m_formats.constFind(d.name.toLower());
        if (it != m_formats.constEnd())
            d.displayFormat = *it;
    }
}

void DataList::refreshCalculated()
{
    requireOpen();
    calculate(allRows());
    emit rowChanged(-1);
}

void DataList::requireOpen() const
{
    if (!isOpen())
        throw Error(QStringLiteral("Cannot perform this operation on a closed list"));
}

QVector<DataList::Row *> DataList::allRows() const
{
    QVector<Row *> rows;
    for (const auto &r : m_rows)
        if (!r->deleted)
            rows << r.get();
    return rows;
}

void DataList::calculate(const QVector<Row *> &rows)
{
    if (!m_calc || rows.isEmpty())
        return;
    bool anyCalculated = false;
    for (const FieldDef &d : std::as_const(m_fields))
        anyCalculated = anyCalculated || d.calculated;
    if (!anyCalculated)
        return;
    // While the handler runs, row numbers count all rows of the pass (see CalcHandler).
    const QVector<Row *> space = allRows();
    const QVector<Row *> *saved = m_calcSpace;
    m_calcSpace = &space;
    // A whole list is numbered in one pass: looking each row up would cost n² on large lists.
    QHash<const Row *, int> numbers;
    if (rows.size() > 1) {
        numbers.reserve(space.size());
        for (int i = 0; i < space.size(); ++i)
            numbers.insert(space.at(i), i);
    }
    ++m_quiet;
    try {
        for (Row *r : rows) {
            m_calc(*this, rows.size() > 1 ? numbers.value(r) : int(space.indexOf(r)));
            r->calcStale = false;
        }
    } catch (...) {
        --m_quiet;
        m_calcSpace = saved;
        throw;
    }
    --m_quiet;
    m_calcSpace = saved;
}

QVariant DataList::normalised(const FieldDef &def, const QVariant &value, bool read) const
{
    if (value.isNull())
        return QVariant();
    if (def.kind == FieldKind::Number) {
        if (isNumeric(value))
            return value.toDouble();
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return QVariant();
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (!ok)
            throw Error(QStringLiteral("'%1' is not a valid number for field '%2'").arg(value.toString(), def.name));
        return d;
    }
    QString text = value.toString();
    // The server pads a fixed-width value with blanks; what a user types is kept as typed
    // (a name of one blank is a name) until the server pads it.
    if (def.fixedWidth && read) {
        qsizetype end = text.size();
        while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
            --end;
        text.truncate(end);
    }
    if (def.width > 0)
        text = cutToCodePageBytes(text, def.width);
    return text;
}

QVariant DataList::readValue(const FieldDef &def, QVariant &&value) const
{
    // Most values come as the field keeps them: no copy, no conversion. A text is shown as the
    // database holds it (the width cuts what is set, not what is read).
    if (!value.isNull()) {
        if (def.kind == FieldKind::Number && value.typeId() == QMetaType::Double)
            return std::move(value);
        if (def.kind == FieldKind::Text && value.typeId() == QMetaType::QString) {
            if (!def.fixedWidth)
                return std::move(value);
            QString text = value.toString();
            qsizetype end = text.size();
            while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
                --end;
            if (end == text.size())
                return std::move(value);
            text.truncate(end);
            return text;
        }
    }
    return normalised(def, value, true);
}

// ---- Rows ----

DataList::Row *DataList::rowAt(int row) const
{
    const QVector<Row *> &space = m_calcSpace ? *m_calcSpace : m_view;
    if (row < 0 || row >= space.size())
        throw Error(QStringLiteral("Row %1 is out of range").arg(row));
    return space.at(row);
}

void DataList::notifyDataChanged()
{
    if (m_quiet == 0)
        emit dataChanged();
}

void DataList::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void DataList::moveCurrent(int row)
{
    if (m_state == State::Edit || m_state == State::Insert)
        post();
    if (m_view.isEmpty() || row == m_current)
        return;
    row = qBound(0, row, int(m_view.size()) - 1);
    if (row == m_current)
        return;
    m_current = row;
    emit currentRowChanged(m_current);
    notifyDataChanged();
}

void DataList::first()
{
    requireOpen();
    moveCurrent(0);
    m_bof = true;
    m_eof = m_view.isEmpty();
}

void DataList::prior()
{
    requireOpen();
    if (m_current <= 0) {
        moveCurrent(m_current);
        m_bof = true;
        return;
    }
    moveCurrent(m_current - 1);
    m_bof = m_eof = false;
}

void DataList::next()
{
    requireOpen();
    if (m_current >= int(m_view.size()) - 1 && m_more) {
        // Posted first: the row being edited is written before more rows come in.
        moveCurrent(m_current);
        fetchVisible();
    }
    if (m_current >= int(m_view.size()) - 1) {
        moveCurrent(m_current);
        m_eof = true;
        return;
    }
    moveCurrent(m_current + 1);
    m_bof = m_eof = false;
}

void DataList::last()
{
    requireOpen();
    fetchAll();
    moveCurrent(int(m_view.size()) - 1);
    m_eof = true;
    m_bof = m_view.isEmpty();
}

void DataList::moveTo(int row)
{
    requireOpen();
    while (row >= m_view.size() && m_more)
        fetchVisible();
    if (row < 0 || row >= m_view.size())
        throw Error(QStringLiteral("Row %1 is out of range").arg(row));
    moveCurrent(row);
    m_bof = m_eof = false;
}

QVariant DataList::fieldValue(const QString &field) const
{
    const int f = requireField(field);
    const Row *r = currentRowPtr();
    return r ? r->values.at(f) : QVariant();
}

QVariant DataList::fieldValue(int row, const QString &field) const
{
    return fieldValue(row, requireField(field));
}

QVariant DataList::fieldValue(int row, int field) const
{
    if (field < 0 || field >= m_fields.size())
        throw Error(QStringLiteral("Field number %1 is out of range").arg(field));
    return rowAt(row)->values.at(field);
}

QVariant DataList::oldValue(const QString &field) const
{
    const int f = requireField(field);
    const Row *r = currentRowPtr();
    if (!r || r->original.isEmpty() || m_fields.at(f).calculated)
        return QVariant();
    return r->original.at(f);
}

QString DataList::displayText(int row, const QString &field) const
{
    return displayText(row, requireField(field));
}

QString DataList::displayText(int row, int f) const
{
    if (f < 0 || f >= m_fields.size())
        throw Error(QStringLiteral("Field number %1 is out of range").arg(f));
    const QVariant &v = rowAt(row)->values.at(f);
    if (v.isNull())
        return QString();
    const FieldDef &def = m_fields.at(f);
    if (def.kind == FieldKind::Number)
        return formatNumber(v.toDouble(), def.displayFormat);
    return v.toString();
}

// ---- Changes ----

bool DataList::storedDiffers(const Row &row, const QVector<QVariant> &other) const
{
    if (other.size() != row.values.size())
        return true;
    for (int f = 0; f < m_fields.size(); ++f)
        if (!m_fields.at(f).calculated && !sameValue(row.values.at(f), other.at(f)))
            return true;
    return false;
}

bool DataList::hasChange(const Row *row) const
{
    for (const Change &c : m_changes)
        if (c.row == row)
            return true;
    return false;
}

void DataList::append()
{
    requireOpen();
    if (m_state != State::Browse)
        post();
    m_rowBeforeAppend = currentRowPtr();
    auto owned = std::make_unique<Row>();
    Row *row = owned.get();
    row->values.resize(m_fields.size());
    m_rows.push_back(std::move(owned));
    m_view.append(row);
    m_current = int(m_view.size()) - 1;
    m_bof = m_eof = false;
    m_beforeEdit = row->values;
    m_state = State::Insert;
    emit rowAppended(m_current);
    ++m_quiet;
    try {
        emit newRecord();
    } catch (...) {
        --m_quiet;
        throw;
    }
    --m_quiet;
    calculate({row});
    emit rowChanged(m_current);
    emit stateChanged(m_state);
    emit currentRowChanged(m_current);
    notifyDataChanged();
}

void DataList::edit()
{
    requireOpen();
    if (m_state != State::Browse)
        return;
    Row *row = currentRowPtr();
    if (!row)
        throw Error(QStringLiteral("The list has no current row to edit"));
    m_beforeEdit = row->values;
    setState(State::Edit);
    notifyDataChanged();
}

void DataList::setFieldValue(const QString &field, const QVariant &value)
{
    requireOpen();
    const int f = requireField(field);
    const FieldDef &def = m_fields.at(f);
    if (def.calculated)
        throw Error(QStringLiteral("Field '%1' is calculated; its handler sets it").arg(def.name));
    Row *row = currentRowPtr();
    if (!row)
        throw Error(QStringLiteral("The list has no current row to edit"));
    const QVariant v = normalised(def, value);
    if (sameValue(row->values.at(f), v))
        return;
    if (m_state == State::Browse) {
        m_beforeEdit = row->values;
        setState(State::Edit);
    }
    row->values[f] = v;
    row->calcStale = true;
    emit rowChanged(m_current);
    notifyDataChanged();
}

void DataList::setCalculatedValue(int row, const QString &field, const QVariant &value)
{
    setCalculatedValue(row, requireField(field), value);
}

void DataList::setCalculatedValue(int row, int f, const QVariant &value)
{
    if (f < 0 || f >= m_fields.size())
        throw Error(QStringLiteral("Field number %1 is out of range").arg(f));
    const FieldDef &def = m_fields.at(f);
    if (!def.calculated)
        throw Error(QStringLiteral("Field '%1' is not a calculated field").arg(def.name));
    rowAt(row)->values[f] = normalised(def, value);
    if (!m_calcSpace)
        emit rowChanged(row);
}

void DataList::post()
{
    requireOpen();
    if (m_state == State::Browse)
        return;
    Row *row = currentRowPtr();
    const bool inserting = m_state == State::Insert;
    const bool changed = inserting || storedDiffers(*row, m_beforeEdit);
    // Filled before the row counts as posted, so that a failing handler leaves it in editing.
    if (row->calcStale)
        calculate({row});
    if (inserting || changed)
        row->written = true;
    if (inserting) {
        row->inserted = true;
        m_changes.append({ChangeKind::Insert, row});
        m_unapplied = true;
    } else if (changed) {
        if (!hasChange(row))
            m_changes.append({ChangeKind::Modify, row});
        m_unapplied = true;
    }
    m_beforeEdit.clear();
    m_rowBeforeAppend = nullptr;
    setState(State::Browse);
    if (m_filtered && !m_filter.isEmpty() && !passesFilter(m_filter, *row)) {
        const int index = m_current;
        m_view.removeAt(index);
        m_current = m_view.isEmpty() ? -1 : qMin(index, int(m_view.size()) - 1);
        emit rowRemoved(index);
        emit currentRowChanged(m_current);
    } else {
        emit rowChanged(m_current);
    }
    notifyDataChanged();
    emit afterPost();
}

void DataList::removeRow(Row *row)
{
    for (qsizetype i = m_changes.size() - 1; i >= 0; --i)
        if (m_changes.at(i).row == row)
            m_changes.removeAt(i);
    m_view.removeAll(row);
    for (auto it = m_rows.begin(); it != m_rows.end(); ++it) {
        if (it->get() == row) {
            m_rows.erase(it);
            break;
        }
    }
}

void DataList::cancel()
{
    requireOpen();
    if (m_state == State::Browse)
        return;
    Row *row = currentRowPtr();
    if (m_state == State::Insert) {
        const int index = m_current;
        Row *back = m_rowBeforeAppend;
        removeRow(row);
        emit rowRemoved(index);
        const int backIndex = back ? int(m_view.indexOf(back)) : -1;
        m_current = backIndex >= 0 ? backIndex : (m_view.isEmpty() ? -1 : int(m_view.size()) - 1);
        m_rowBeforeAppend = nullptr;
        m_beforeEdit.clear();
        setState(State::Browse);
        emit currentRowChanged(m_current);
    } else {
        row->values = m_beforeEdit;
        row->calcStale = false;
        m_beforeEdit.clear();
        setState(State::Browse);
        emit rowChanged(m_current);
    }
    notifyDataChanged();
}

void DataList::deleteRow()
{
    requireOpen();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    Row *row = currentRowPtr();
    if (!row)
        throw Error(QStringLiteral("Cannot delete: the list is empty"));
    if (m_state == State::Edit) {
        row->values = m_beforeEdit;
        m_beforeEdit.clear();
        setState(State::Browse);
    }
    const int index = m_current;
    if (row->inserted) {
        removeRow(row); // never sent, or sent in a batch that was not committed: nothing to delete
    } else {
        row->deleted = true;
        m_view.removeAt(index);
        bool converted = false;
        for (Change &c : m_changes) {
            if (c.row == row) {
                c.kind = ChangeKind::Delete; // where it was modified, it is now deleted
                converted = true;
            }
        }
        if (!converted)
            m_changes.append({ChangeKind::Delete, row});
    }
    m_unapplied = true;
    m_current = m_view.isEmpty() ? -1 : qMin(index, int(m_view.size()) - 1);
    emit rowRemoved(index);
    emit currentRowChanged(m_current);
    notifyDataChanged();
}

void DataList::send(const Change &change)
{
    const QString *text = nullptr;
    QString kind;
    switch (change.kind) {
    case ChangeKind::Insert:
        text = &m_insertSql;
        kind = QStringLiteral("insert");
        break;
    case ChangeKind::Modify:
        text = &m_modifySql;
        kind = QStringLiteral("modify");
        break;
    case ChangeKind::Delete:
        text = &m_deleteSql;
        kind = QStringLiteral("delete");
        break;
    }
    if (text->trimmed().isEmpty())
        throw Error(QStringLiteral("The list has no %1 statement").arg(kind));
    Query query;
    query.setDatabaseName(m_databaseName);
    query.setSql(*text);
    const Row *row = change.row;
    for (const QString &name : query.paramNames()) {
        const bool old = name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive);
        const QString fieldName = old ? name.mid(4) : name;
        const int f = fieldIndex(fieldName);
        if (f < 0)
            throw Error(QStringLiteral("Parameter '%1' of the %2 statement names no field of the list").arg(name, kind));
        const QVariant value = old ? (row->original.isEmpty() ? QVariant() : row->original.at(f)) : row->values.at(f);
        query.setParam(name, value);
    }
    const int changed = query.execSql();
    if (changed == 0)
        throw Error(recordChangedMessage());
    if (changed < 0)
        throw Error(QStringLiteral("The database did not tell how many rows the %1 statement changed").arg(kind));
}

void DataList::applyUpdates()
{
    requireOpen();
    if (m_state != State::Browse)
        post();
    // Nothing is marked as sent: if a change fails, the caller rolls the transaction back and
    // the whole batch is sent again next time.
    for (const Change &c : std::as_const(m_changes))
        send(c);
    m_unapplied = false;
    notifyDataChanged();
}

void DataList::commitUpdates()
{
    requireOpen();
    if (m_state != State::Browse || (m_unapplied && !m_changes.isEmpty()))
        throw Error(QStringLiteral("The list has changes that were not applied"));
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        Row *r = it->get();
        if (r->deleted) {
            if (r->fetched)
                ++m_erasedFetched;
            it = m_rows.erase(it);
            continue;
        }
        r->original = r->values;
        r->inserted = false;
        ++it;
    }
    m_changes.clear();
    m_unapplied = false;
    notifyDataChanged();
}

void DataList::appendRowsAsRead(const QStringList &fields, const QVector<QVector<QVariant>> &rows)
{
    requireOpen();
    if (m_state != State::Browse)
        throw Error(QStringLiteral("Rows cannot be added while a row is being edited"));
    QVector<int> targets;
    int calculatedGiven = 0, calculatedFields = 0;
    for (const FieldDef &d : std::as_const(m_fields))
        calculatedFields += d.calculated ? 1 : 0;
    for (const QString &name : fields) {
        const int f = requireField(name);
        calculatedGiven += m_fields.at(f).calculated ? 1 : 0;
        targets << f;
    }
    if (rows.isEmpty())
        return;
    QVector<Row *> added;
    added.reserve(rows.size());
    std::vector<std::unique_ptr<Row>> made;
    made.reserve(rows.size());
    for (const QVector<QVariant> &values : rows) {
        auto row = std::make_unique<Row>();
        row->values.resize(m_fields.size());
        for (int i = 0; i < targets.size() && i < values.size(); ++i)
            row->values[targets.at(i)] = readValue(m_fields.at(targets.at(i)), QVariant(values.at(i)));
        row->written = true; // a later page may hold it too
        added << row.get();
        made.push_back(std::move(row));
    }
    const std::size_t before = m_rows.size();
    for (auto &row : made)
        m_rows.push_back(std::move(row));
    try {
        if (calculatedGiven < calculatedFields)
            calculate(added);
    } catch (...) {
        m_rows.resize(before); // nothing of the batch stays
        throw;
    }
    for (Row *r : std::as_const(added))
        r->original = r->values;
    rebuildView(currentRowPtr(), qMax(0, m_current));
    m_eof = m_bof = false;
    emit rowsReset();
    emit currentRowChanged(m_current);
    notifyDataChanged();
}

void DataList::cancelUpdates()
{
    requireOpen();
    Row *keep = currentRowPtr();
    const int fallback = qMax(0, m_current);
    if (m_state == State::Insert) {
        removeRow(keep);
        keep = m_rowBeforeAppend;
    } else if (m_state == State::Edit) {
        keep->values = m_beforeEdit;
    }
    m_beforeEdit.clear();
    m_rowBeforeAppend = nullptr;
    QVector<Row *> changed;
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        Row *r = it->get();
        if (r->inserted || r->original.isEmpty()) {
            if (keep == r)
                keep = nullptr;
            it = m_rows.erase(it);
            continue;
        }
        r->deleted = false;
        if (storedDiffers(*r, r->original)) {
            r->values = r->original;
            changed << r;
        }
        ++it;
    }
    m_changes.clear();
    m_unapplied = false;
    m_state = State::Browse;
    calculate(changed);
    for (Row *r : std::as_const(changed))
        r->original = r->values;
    rebuildView(keep, fallback);
    emit rowsReset();
    emit stateChanged(m_state);
    emit currentRowChanged(m_current);
    notifyDataChanged();
}

// ---- Filter and search ----

bool DataList::passesFilter(const FilterExpression &filter, const Row &row) const
{
    return filter.matches([&](const QString &name) {
        const int f = requireField(name);
        return FilterOperand{row.values.at(f), m_fields.at(f).kind == FieldKind::Number};
    });
}

void DataList::checkFilterFields(const FilterExpression &filter) const
{
    if (!m_filtered)
        return;
    for (const QString &name : filter.fieldNames())
        requireField(name);
}

void DataList::rebuildView(Row *keep, int fallback)
{
    const bool filtering = m_filtered && !m_filter.isEmpty();
    Row *editing = m_state == State::Browse ? nullptr : currentRowPtr();
    QVector<Row *> view;
    for (const auto &r : m_rows) {
        if (r->deleted)
            continue;
        if (filtering && r.get() != editing && !passesFilter(m_filter, *r))
            continue;
        view << r.get();
    }
    m_view = view;
    const int index = keep ? int(m_view.indexOf(keep)) : -1;
    if (index >= 0)
        m_current = index;
    else
        m_current = m_view.isEmpty() ? -1 : qBound(0, fallback, int(m_view.size()) - 1);
}

void DataList::setFilter(const QString &expression)
{
    FilterExpression parsed = FilterExpression::parse(expression);
    if (isOpen())
        checkFilterFields(parsed);
    m_filter = parsed;
    if (isOpen() && m_filtered) {
        rebuildView(currentRowPtr(), 0);
        fillEmptyView();
        emit rowsReset();
        emit currentRowChanged(m_current);
        notifyDataChanged();
    }
}

void DataList::setFiltered(bool on)
{
    if (m_filtered == on)
        return;
    if (on && isOpen())
        for (const QString &name : m_filter.fieldNames())
            requireField(name);
    m_filtered = on;
    if (isOpen()) {
        rebuildView(currentRowPtr(), 0);
        fillEmptyView();
        emit rowsReset();
        emit currentRowChanged(m_current);
        notifyDataChanged();
    }
}

bool DataList::locate(const QString &field, const QVariant &value, bool caseInsensitive, bool partial)
{
    requireOpen();
    const int f = requireField(field);
    const FieldDef &def = m_fields.at(f);
    std::function<bool(const QVariant &)> matches;
    if (def.kind == FieldKind::Number) {
        const QVariant wanted = normalised(def, value);
        matches = [wanted](const QVariant &v) {
            return sameValue(v, wanted) || (!v.isNull() && !wanted.isNull() && v.toDouble() == wanted.toDouble());
        };
    } else {
        const QString wanted = value.isNull() ? QString() : value.toString();
        const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
        matches = [wanted, cs, partial](const QVariant &v) {
            const QString text = v.isNull() ? QString() : v.toString();
            return partial ? text.startsWith(wanted, cs) : text.compare(wanted, cs) == 0;
        };
    }
    // In the order the rows show: the rows read, the rows still to be read (page by page),
    // then the rows appended here.
    const auto search = [&](int from, int to, bool fetched) {
        for (int i = from; i < to; ++i) {
            const Row *r = m_view.at(i);
            if (r->fetched == fetched && matches(r->values.at(f))) {
                moveTo(i);
                return true;
            }
        }
        return false;
    };
    if (search(0, int(m_view.size()), true))
        return true;
    while (m_more) {
        const auto [first, count] = fetchVisible();
        if (search(first, first + count, true))
            return true;
    }
    return search(0, int(m_view.size()), false);
}

} // namespace plat
