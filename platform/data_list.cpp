/*
 * Holds the rows of a statement in memory, read page by page, and lets them be browsed, edited,
 * filtered and searched before changes are sent. m_rows owns the rows; the view points at those
 * that show, m_current is an index into the view, and m_log records what was posted. Opening
 * matches fields to result columns, converts the values, fills the calculated fields and then
 * builds the view. An edit runs from Edit or Insert state through post to applyUpdates, and
 * commitUpdates or cancelUpdates settles it. Most of the methods that read or change rows need an
 * open list and throw on a closed one.
 */
#include "data_list.h"
#include "error.h"

#include <QRegularExpression>
#include <QSet>

namespace plat {

DataList::DataList(QObject *parent) : QObject(parent) {}
DataList::~DataList() = default;

// ---- Statement ----

void DataList::setSql(const QString &text)
{
    close();
    // A sort order chosen earlier stays in force: readStatement puts it on the new text as well.
    m_sql = text;
    m_reader.setStatement(readStatement());
}

// An open list is read again in the new order, which closes it first, so a row in editing and
// changes not yet applied go with the old rows. An empty field takes the order off.
void DataList::setSortOrder(const QString &field, bool descending)
{
    if (!field.isEmpty() && isOpen() && !canSortBy(field))
        throw Error(QStringLiteral("Field '%1' cannot order the list").arg(field));
    // Only a plain name goes into the statement.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    // The name is joined into the statement as text, so it must match whole: "unit_price" passes,
    // "unit price" and "2nd" do not.
    if (!field.isEmpty() && !name.match(field).hasMatch())
        throw Error(QStringLiteral("Field '%1' cannot order the list").arg(field));
    if (field.compare(m_sortField, Qt::CaseInsensitive) == 0 && descending == m_sortDescending)
        return;
    const QString oldField = m_sortField;
    const bool oldDescending = m_sortDescending;
    const bool wasOpen = isOpen();
    const auto apply = [this](const QString &f, bool d) {
        m_sortField = f;
        m_sortDescending = d;
        m_reader.setStatement(readStatement()); // closes the reader: the list is read again
    };
    apply(field, descending);
    if (!wasOpen)
        return;
    try {
        open();
    } catch (...) {
        // The old order is put back and read before the error goes on to the caller. Should that
        // reading fail too, its error is the one the caller gets.
        apply(oldField, oldDescending);
        open(); // as it was read before
        throw;
    }
}

bool DataList::canSortBy(const QString &field) const
{
    // m_source gives the result column of each field, or -1 for a calculated field the result does
    // not hold; the server cannot order by such a field.
    const int f = fieldIndex(field);
    return isOpen() && f >= 0 && f < m_source.size() && m_source.at(f) >= 0;
}

QString DataList::readStatement() const
{
    if (m_sortField.isEmpty())
        return m_sql;
    // The statement's own ordering gives way; paging puts the key fields after this one.
    const sql::PageStatement statement(m_sql, {}, ServerKind::Other);
    // With m_sortField "code" and descending set, the text ends in " order by code desc".
    return statement.body() + QStringLiteral(" order by ") + m_sortField
           + (m_sortDescending ? QStringLiteral(" desc") : QStringLiteral(" asc"));
}

void DataList::setKeyFields(const QStringList &fields)
{
    // setUpFields turns these names into m_keyIndex when the list opens, so names set on an open
    // list reach writtenKeys at the next opening.
    m_keyFields = fields;
    m_reader.setKeyColumns(fields);
}

// ---- Fields ----

void DataList::addField(const FieldDef &field)
{
    // m_fields, m_source and the values of every row share one index; a field added while rows are
    // held would put them out of step.
    if (isOpen())
        throw Error(QStringLiteral("Fields cannot be added to an open list"));
    if (indexOfField(m_declared, field.name) >= 0)
        throw Error(QStringLiteral("Duplicate field name '%1'").arg(field.name));
    m_declared.append(field);
    if (!field.displayFormat.isEmpty())
        m_formats.insert(field.name.toLower(), field.displayFormat);
    // The working fields start again from the declared ones, so formats given through
    // setDisplayFormat have to be put on once more.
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

QStringList DataList::fieldNames() const
{
    QStringList names;
    for (const FieldDef &d : m_fields)
        names << d.name;
    return names;
}

void DataList::setDisplayFormat(const QString &field, const QString &format)
{
    // On a closed list the name is not checked, since fields taken from the result are not known
    // before it opens.
    if (isOpen())
        requireField(field);
    m_formats.insert(field.toLower(), format);
    applyFormats();
    // The row number -1 stands for all rows, as in refreshCalculated.
    if (isOpen())
        emit rowChanged(-1);
}

// Formats are kept by lower-case name apart from the fields, so they outlive a close and meet
// their field however the result spells it.
void DataList::applyFormats()
{
    for (FieldDef &d : m_fields) {
        const auto it = m_formats.constFind(d.name.toLower());
        if (it != m_formats.constEnd())
            d.displayFormat = *it;
    }
}

// Works out the fields and, beside each, the column it reads. One declared stored field makes the
// declared fields the whole list; otherwise the result's columns come first and the declared
// calculated fields after them. A result a, b, c with a calculated b declared gives fields a, c, b
// and sources 0, 2, 1.
void DataList::setUpFields(const QVector<QVector<QVariant>> &rows)
{
    bool declaredStored = false;
    for (const FieldDef &d : std::as_const(m_declared))
        declaredStored = declaredStored || !d.calculated;
    // Built apart and assigned at the end, so a missing field throws before m_fields and m_source
    // change.
    QVector<FieldDef> fields;
    QVector<int> source;
    if (declaredStored) {
        fields = m_declared;
        for (const FieldDef &d : std::as_const(fields)) {
            const int column = m_reader.columnIndex(d.name);
            if (!d.calculated && column < 0)
                throw Error(QStringLiteral("Field '%1' not found").arg(d.name));
            source << column;
        }
    } else {
        // A column named as a declared calculated field is that field, read with the row.
        QSet<int> lookedUp;
        for (const FieldDef &d : std::as_const(m_declared))
            if (m_reader.columnIndex(d.name) >= 0)
                lookedUp.insert(m_reader.columnIndex(d.name));
        const QStringList &names = m_reader.columns();
        for (int c = 0; c < names.size(); ++c) {
            if (lookedUp.contains(c))
                continue;
            FieldDef d;
            d.name = names.at(c);
            // The first value that is not null among the rows read at opening decides the kind; a
            // column that is null in all of them keeps the default of FieldDef.
            for (const auto &values : rows) {
                if (!values.at(c).isNull()) {
                    d.kind = isNumberValue(values.at(c)) ? FieldKind::Number : FieldKind::Text;
                    break;
                }
            }
            fields << d;
            source << c;
        }
        for (const FieldDef &d : std::as_const(m_declared)) {
            fields << d;
            source << m_reader.columnIndex(d.name);
        }
    }
    m_fields = fields;
    m_source = source;
    applyFormats();
    // Kept as positions because writtenKeys needs them at each fetch. A key field the list lacks
    // gives -1, and writtenKeys then returns no keys.
    m_keyIndex.clear();
    for (const QString &key : std::as_const(m_keyFields))
        m_keyIndex << fieldIndex(key);
}

// True when each calculated field has a column to be read from, so the handler need not run on
// rows just read. A list without calculated fields gives true as well.
bool DataList::calculatedFromResult() const
{
    for (int f = 0; f < m_fields.size(); ++f)
        if (m_fields.at(f).calculated && m_source.value(f, -1) < 0)
            return false;
    return true;
}

// ---- Opening and reading ----

std::vector<std::unique_ptr<ListRow>> DataList::takeRows(QVector<QVector<QVariant>> &&rows) const
{
    std::vector<std::unique_ptr<ListRow>> out;
    out.reserve(rows.size());
    const int count = int(m_fields.size());
    // Each field at its column (the usual case when the list takes the result's columns): the
    // row keeps the result's values, put right where they need it.
    bool inPlace = true;
    // Sources 0, 1, -1 are in place; 0, 2, 1 are not, and there each value is moved to its field
    // one by one.
    for (int f = 0; f < count; ++f)
        inPlace = inPlace && (m_source.at(f) == f || m_source.at(f) < 0);
    const int *source = m_source.constData();
    const FieldDef *fields = m_fields.constData();
    for (QVector<QVariant> &values : rows) {
        auto row = std::make_unique<ListRow>();
        if (inPlace) {
            row->values = std::move(values);
            // Adds null values for fields beyond the result's columns, or drops columns beyond the
            // fields.
            row->values.resize(count);
            QVariant *value = row->values.data();
            // A field without a column may stand where the result has another one: with fields a
            // and calculated x over a result a, b, the value of b lies at x and has to be cleared.
            for (int f = 0; f < count; ++f, ++value)
                if (source[f] < 0)
                    *value = QVariant();
                else if (!fields[f].keepsAsRead(*value))
                    *value = fields[f].fromResult(std::move(*value));
        } else {
            row->values.resize(count);
            for (int f = 0; f < count; ++f) {
                const int column = source[f];
                if (column >= 0)
                    row->values[f] = fields[f].fromResult(std::move(values[column]));
            }
        }
        // Each row of the batch is given up once taken over, so the batch and the rows made from
        // it are not both held to the end.
        values = QVector<QVariant>();
        row->original = row->values; // shared until the row is edited
        row->fetched = true;
        out.push_back(std::move(row));
    }
    return out;
}

// Keys of the rows posted or added here, handed to the reader with each fetch because a later page
// may bring the same rows. Unless every key field is in the list no key can be formed, and the set
// stays empty.
QSet<QString> DataList::writtenKeys() const
{
    QSet<QString> keys;
    if (m_keyIndex.isEmpty() || m_keyIndex.contains(-1))
        return keys;
    for (const auto &r : m_rows)
        if (r->written)
            keys.insert(PagedReader::keyOf(r->values, m_keyIndex));
    return keys;
}

void DataList::open()
{
    openUsing([this] { openRows(m_reader.open()); });
}

void DataList::openOnRows(const QStringList &columns, QVector<QVector<QVariant>> rows)
{
    openUsing([&] { openRows(m_reader.hold(columns, std::move(rows))); });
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
        // openRows sets Browse only once the rows are in; from then on close emits the signals
        // itself. A failure before that leaves the state Inactive and close silent, so views of a
        // list that was open are told below.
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

// The order counts: the fields come first because takeRows reads m_fields and m_source, and the
// calculated values come before the view so that a filter finds them filled in.
void DataList::openRows(QVector<QVector<QVariant>> &&rows)
{
    // -1 means not counted yet; totalCount asks the server when it first needs to.
    m_serverCount = -1;
    m_countBase = m_erasedFetched = 0;
    setUpFields(rows);
    std::vector<std::unique_ptr<ListRow>> read = takeRows(std::move(rows));
    for (auto &r : read)
        m_rows.push_back(std::move(r));
    m_state = State::Browse;
    if (!calculatedFromResult()) {
        const QVector<ListRow *> all = allRows();
        calculate(all);
        // Taken again after the handler, so that original holds the calculated values too and
        // shares its data with the row once more.
        for (ListRow *r : all)
            r->original = r->values;
    }
    // setFilter and setFiltered leave the filter's field names unchecked while the list is closed,
    // so they are checked here, against the fields just set up.
    if (m_view.isFiltered())
        m_view.checkFields(m_view.filter());
    rebuildView(nullptr, 0);
    fillEmptyView();
}

// Reads pages until one brings a row that shows, and returns the view index where those rows went
// in and how many they are. When the result runs out first, the answer is the view's size and 0.
// With `rest` the reader is asked for all remaining rows at once.
std::pair<int, int> DataList::fetchVisible(bool rest)
{
    while (m_reader.canFetchMore()) {
        std::vector<std::unique_ptr<ListRow>> read = takeRows(m_reader.fetch(rest, writtenKeys()));
        if (read.empty())
            continue;
        QVector<ListRow *> added;
        for (const auto &r : read)
            added << r.get();
        // Read rows go before the rows appended here, which stay at the end.
        auto at = m_rows.begin();
        while (at != m_rows.end() && (*at)->fetched)
            ++at;
        m_rows.insert(at, std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
        // Comes after the rows are in m_rows: calculate numbers rows by their place there, and one
        // not yet in it would have no number of its own.
        if (!calculatedFromResult()) {
            calculate(added);
            for (ListRow *r : std::as_const(added))
                r->original = r->values;
        }
        const auto [first, count] = m_view.insertRead(added);
        if (count == 0)
            continue;
        // Keeps m_current on the same row when rows come in ahead of it. With 50 rows read, 2
        // appended and the current row at 51, a page of 50 goes in at 50 and the current row
        // becomes 101. This is done before rowsInserted, so its receivers find the right row.
        const bool shifted = m_current >= first;
        if (shifted)
            m_current += count;
        emit rowsInserted(first, count);
        if (shifted)
            emit currentRowChanged(m_current);
        return {first, count};
    }
    return {m_view.size(), 0};
}

void DataList::fillEmptyView()
{
    // A filter that hides every row held reads on until a row shows (the views are reset next).
    const QSignalBlocker quiet(this);
    // One call is enough, as fetchVisible goes on by itself until a row shows. Its signals are
    // held back here, so whoever calls this emits rowsReset and currentRowChanged afterwards.
    if (m_view.isEmpty() && m_reader.canFetchMore()) {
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
    while (m_reader.canFetchMore())
        fetchVisible(true);
}

int DataList::countAdjustment() const
{
    // Rows held that the result, as read, did not have, less rows of it deleted here.
    int n = -m_erasedFetched;
    // Two rows appended, one read row marked deleted and one earlier deletion already committed
    // give -1 + 2 - 1 = 0.
    for (const auto &r : m_rows) {
        if (!r->fetched && !r->deleted)
            ++n;
        else if (r->fetched && r->deleted)
            --n;
    }
    return n;
}

// Gives the number of rows the list would have if all were read, without reading them where it
// can: the server's count is taken once and then moved by what changes here.
int DataList::totalCount()
{
    requireOpen();
    if (!m_reader.canFetchMore())
        return recordCount();
    // The filter is evaluated on rows held here, not by the server, so a count under a filter
    // needs the remaining rows.
    if (m_view.isFiltering()) {
        fetchAll();
        return recordCount();
    }
    if (m_serverCount < 0) {
        const int counted = m_reader.count();
        if (m_log.hasUnapplied()) {
            // Changes not yet sent: the server does not count them (not kept: once sent, it would).
            int total = counted;
            // An appended row is added only while the log holds it; rows taken in as already read
            // are left out, as the server's count is taken to include them.
            for (const auto &r : m_rows) {
                if (!r->fetched && !r->deleted && m_log.contains(r.get()))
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
    // Only changes since the count move it. A count of 100 taken with one appended row held has
    // base 1; a second appended row makes it 100 + 2 - 1 = 101.
    return m_serverCount + countAdjustment() - m_countBase;
}

void DataList::close()
{
    const bool wasOpen = isOpen();
    m_state = State::Inactive;
    m_reader.close();
    // The view and the log point at rows that m_rows owns, so they are emptied before the rows are
    // freed.
    m_view.clear();
    m_log.clear();
    m_rows.clear();
    m_current = -1;
    m_bof = m_eof = true;
    m_beforeEdit.clear();
    m_rowBeforeAppend = nullptr;
    // Fields taken from the result go with it; declared ones stay.
    m_fields = m_declared;
    applyFormats();
    if (wasOpen) {
        emit rowsReset();
        emit stateChanged(m_state);
        emit currentRowChanged(m_current);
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

QVector<ListRow *> DataList::allRows() const
{
    QVector<ListRow *> rows;
    for (const auto &r : m_rows)
        if (!r->deleted)
            rows << r.get();
    return rows;
}

// Runs the handler for the given rows, which it knows by number. During the pass m_calcSpace makes
// rowAt count all undeleted rows, also those a filter hides: of three rows with the second hidden,
// the third is number 2 here and 1 in the view.
void DataList::calculate(const QVector<ListRow *> &rows)
{
    if (!m_calc || rows.isEmpty())
        return;
    bool anyCalculated = false;
    for (const FieldDef &d : std::as_const(m_fields))
        anyCalculated = anyCalculated || d.calculated;
    if (!anyCalculated)
        return;
    // While the handler runs, row numbers count all rows of the pass (see CalcHandler).
    const QVector<ListRow *> space = allRows();
    // Kept and put back at the end, also on a throw, so that a pass started from within a handler
    // leaves the outer one its own numbering.
    const QVector<ListRow *> *saved = m_calcSpace;
    m_calcSpace = &space;
    // A whole list is numbered in one pass: looking each row up would cost n² on large lists.
    QHash<const ListRow *, int> numbers;
    if (rows.size() > 1) {
        numbers.reserve(space.size());
        for (int i = 0; i < space.size(); ++i)
            numbers.insert(space.at(i), i);
    }
    ++m_quiet;
    try {
        for (ListRow *r : rows) {
            m_calc(*this, rows.size() > 1 ? numbers.value(r) : int(space.indexOf(r)));
            // Cleared row by row: when the handler throws, the row it failed on keeps its mark and
            // is calculated again at post.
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

// ---- Rows ----

ListRow *DataList::rowAt(int row) const
{
    const QVector<ListRow *> &space = m_calcSpace ? *m_calcSpace : m_view.rows();
    if (row < 0 || row >= space.size())
        throw Error(QStringLiteral("Row %1 is out of range").arg(row));
    return space.at(row);
}

void DataList::notifyDataChanged()
{
    // m_quiet is a count and not a flag because calculate can run inside append's quiet stretch;
    // dataChanged is held back until the outermost one ends.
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
    // Leaving a row posts it. This comes before the test for an unchanged row, so
    // moveCurrent(m_current), as prior and next call it at the ends of the list, posts the row and
    // stays where it is.
    if (m_state == State::Edit || m_state == State::Insert)
        post();
    if (m_view.isEmpty() || row == m_current)
        return;
    // The view may have become shorter since the caller worked out the index, as post takes out a
    // row that fails the filter.
    row = qBound(0, row, m_view.size() - 1);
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
    if (m_current >= m_view.size() - 1 && m_reader.canFetchMore()) {
        // Posted first: the row being edited is written before more rows come in.
        moveCurrent(m_current);
        fetchVisible();
    }
    // Reaching the last row does not set m_eof; the step beyond it does. On three rows read in
    // full, two calls go from 0 to 2 and the third sets m_eof, so a loop that tests it after each
    // step still visits the last row.
    if (m_current >= m_view.size() - 1) {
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
    moveCurrent(m_view.size() - 1);
    m_eof = true;
    m_bof = m_view.isEmpty();
}

void DataList::moveTo(int row)
{
    requireOpen();
    // Reads only as far as needed: row 120 with 50 rows held and pages of 50, all showing, takes
    // two more pages.
    while (row >= m_view.size() && m_reader.canFetchMore())
        fetchVisible();
    if (row < 0 || row >= m_view.size())
        throw Error(QStringLiteral("Row %1 is out of range").arg(row));
    moveCurrent(row);
    m_bof = m_eof = false;
}

QVariant DataList::fieldValue(const QString &field) const
{
    const int f = requireField(field);
    // Without a current row the answer is a null value, whereas the forms that take a row number
    // throw through rowAt.
    const ListRow *r = currentRowPtr();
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
    const ListRow *r = currentRowPtr();
    // A row appended here has an empty original until commitUpdates fills it, so it has no old
    // value to give.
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

bool DataList::storedDiffers(const ListRow &row, const QVector<QVariant> &other) const
{
    // Calculated fields are left out, so a new run of the handler does not count as a change.
    // Values of another length, such as the empty original of an appended row, count as different.
    if (other.size() != row.values.size())
        return true;
    for (int f = 0; f < m_fields.size(); ++f)
        if (!m_fields.at(f).calculated && !sameValue(row.values.at(f), other.at(f)))
            return true;
    return false;
}

void DataList::append()
{
    requireOpen();
    if (m_state != State::Browse)
        post();
    // Remembered so that cancel can go back to it; null when the list was empty.
    m_rowBeforeAppend = currentRowPtr();
    auto owned = std::make_unique<ListRow>();
    ListRow *row = owned.get();
    row->values.resize(m_fields.size());
    m_rows.push_back(std::move(owned));
    m_view.append(row);
    m_current = m_view.size() - 1;
    m_bof = m_eof = false;
    m_beforeEdit = row->values;
    // Set directly because stateChanged is to go out below, after newRecord's receivers have
    // filled the row. It has to be Insert by then, or setFieldValue would take their first value
    // for the start of an edit.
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
    ListRow *row = currentRowPtr();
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
    ListRow *row = currentRowPtr();
    if (!row)
        throw Error(QStringLiteral("The list has no current row to edit"));
    // Converted before it is compared, so a value that comes out equal leaves the row alone and
    // does not start an edit.
    const QVariant v = def.fromInput(value);
    if (sameValue(row->values.at(f), v))
        return;
    if (m_state == State::Browse) {
        // Copied before the first change; cancel and deleteRow go back to it, and post compares
        // with it.
        m_beforeEdit = row->values;
        setState(State::Edit);
    }
    row->values[f] = v;
    // The handler does not run at each change: the mark makes post run it once for the finished
    // row.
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
    rowAt(row)->values[f] = def.fromInput(value);
    // Within a calculation pass `row` counts all rows and not those of the view, so it would mean
    // nothing to receivers; whoever started the pass reports the change.
    if (!m_calcSpace)
        emit rowChanged(row);
}

void DataList::post()
{
    requireOpen();
    if (m_state == State::Browse)
        return;
    ListRow *row = currentRowPtr();
    const bool inserting = m_state == State::Insert;
    // An edit that ends on the values it began with is not recorded, and nothing is sent for it.
    const bool changed = inserting || storedDiffers(*row, m_beforeEdit);
    // Filled before the row counts as posted, so that a failing handler leaves it in editing.
    if (row->calcStale)
        calculate({row});
    if (inserting || changed)
        row->written = true;
    if (inserting) {
        row->inserted = true;
        m_log.insertRecorded(row);
    } else if (changed) {
        m_log.modifyRecorded(row);
    }
    m_beforeEdit.clear();
    m_rowBeforeAppend = nullptr;
    setState(State::Browse);
    // A row that no longer passes the filter leaves the view, and the one after it becomes
    // current. When row 3 of four goes, three are left and qMin(3, 2) makes the new last row
    // current.
    if (m_view.isFiltering() && !m_view.passes(*row)) {
        const int index = m_current;
        m_view.removeAt(index);
        m_current = m_view.isEmpty() ? -1 : qMin(index, m_view.size() - 1);
        emit rowRemoved(index);
        emit currentRowChanged(m_current);
    } else {
        emit rowChanged(m_current);
    }
    notifyDataChanged();
    emit afterPost();
}

// The log and the view let go of the row first, because erasing it from m_rows frees it.
void DataList::removeRow(ListRow *row)
{
    m_log.forget(row);
    m_view.remove(row);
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
    ListRow *row = currentRowPtr();
    if (m_state == State::Insert) {
        const int index = m_current;
        ListRow *back = m_rowBeforeAppend;
        removeRow(row);
        emit rowRemoved(index);
        // Back to the row that was current before the append, or to the last row when there is
        // none to go back to.
        const int backIndex = back ? m_view.indexOf(back) : -1;
        m_current = backIndex >= 0 ? backIndex : (m_view.isEmpty() ? -1 : m_view.size() - 1);
        m_rowBeforeAppend = nullptr;
        m_beforeEdit.clear();
        setState(State::Browse);
        emit currentRowChanged(m_current);
    } else {
        // The copy includes the calculated values as they were before the edit, so the handler
        // need not run again.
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
    ListRow *row = currentRowPtr();
    if (!row)
        throw Error(QStringLiteral("Cannot delete: the list is empty"));
    // The unposted edit is undone first, so the deletion is recorded for the row as it stood
    // before that edit.
    if (m_state == State::Edit) {
        row->values = m_beforeEdit;
        m_beforeEdit.clear();
        setState(State::Browse);
    }
    const int index = m_current;
    m_log.deleteRecorded(row);
    // A row inserted and not yet committed goes altogether. Any other is only marked and stays in
    // m_rows, where the log can still refer to it and cancelUpdates can bring it back.
    if (row->inserted) {
        removeRow(row);
    } else {
        row->deleted = true;
        m_view.removeAt(index);
    }
    m_current = m_view.isEmpty() ? -1 : qMin(index, m_view.size() - 1);
    emit rowRemoved(index);
    emit currentRowChanged(m_current);
    notifyDataChanged();
}

// Sends the changes without renewing the originals. That is left to commitUpdates, so that
// cancelUpdates can still go back between the two.
void DataList::applyUpdates()
{
    requireOpen();
    if (m_state != State::Browse)
        post();
    m_log.apply(databaseName(), m_fields);
    notifyDataChanged();
}

void DataList::commitUpdates()
{
    requireOpen();
    if (m_state != State::Browse || (m_log.hasUnapplied() && !m_log.isEmpty()))
        throw Error(QStringLiteral("The list has changes that were not applied"));
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        ListRow *r = it->get();
        if (r->deleted) {
            // Once erased, the row can no longer be seen by countAdjustment; the counter keeps its
            // -1, so totalCount does not move at the commit.
            if (r->fetched)
                ++m_erasedFetched;
            it = m_rows.erase(it);
            continue;
        }
        // The current values become the ones to go back to, and a row inserted earlier now counts
        // as one that was read: deleting it marks it instead of dropping it.
        r->original = r->values;
        r->inserted = false;
        ++it;
    }
    m_log.clear();
    notifyDataChanged();
}

// Takes rows in as unchanged: original is set to their values and nothing goes into the log. They
// are not marked fetched, so they stay after the pages still to be read.
void DataList::appendRowsAsRead(const QStringList &fields, QVector<QVector<QVariant>> rows)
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
    QVector<ListRow *> added;
    added.reserve(rows.size());
    std::vector<std::unique_ptr<ListRow>> made;
    made.reserve(rows.size());
    bool inOrder = targets.size() == m_fields.size();
    for (int i = 0; inOrder && i < targets.size(); ++i)
        inOrder = targets.at(i) == i;
    for (QVector<QVariant> &values : rows) {
        auto row = std::make_unique<ListRow>();
        if (inOrder && values.size() == m_fields.size()) {
            // Every field, in the list's order: the row's values are taken over whole.
            row->values = std::move(values);
            for (int f = 0; f < m_fields.size(); ++f)
                row->values[f] = m_fields.at(f).fromResult(std::move(row->values[f]));
        } else {
            row->values.resize(m_fields.size());
            for (int i = 0; i < targets.size() && i < values.size(); ++i)
                row->values[targets.at(i)] = m_fields.at(targets.at(i)).fromResult(std::move(values[i]));
        }
        row->written = true; // a later page may hold it too
        added << row.get();
        made.push_back(std::move(row));
    }
    const std::size_t before = m_rows.size();
    for (auto &row : made)
        m_rows.push_back(std::move(row));
    try {
        // With two calculated fields in the list and only one given, 1 < 2 and the handler runs
        // for the new rows; when all are given it is spared.
        if (calculatedGiven < calculatedFields)
            calculate(added);
    } catch (...) {
        m_rows.resize(before); // nothing of the batch stays
        throw;
    }
    for (ListRow *r : std::as_const(added))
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
    // The row to stay on: the current one, or for an unposted append the row that was current
    // before it. The old index serves when that row is gone.
    ListRow *keep = currentRowPtr();
    const int fallback = qMax(0, m_current);
    if (m_state == State::Insert) {
        removeRow(keep);
        keep = m_rowBeforeAppend;
    } else if (m_state == State::Edit) {
        keep->values = m_beforeEdit;
    }
    m_beforeEdit.clear();
    m_rowBeforeAppend = nullptr;
    QVector<ListRow *> changed;
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        ListRow *r = it->get();
        // Neither kind has values to go back to: it was added here and never committed.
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
    m_log.clear();
    // Set before rebuildView, which in an editing state asks for the current row, while the old
    // view may still point at rows erased above. The signal follows once the view is right again.
    m_state = State::Browse;
    calculate(changed);
    for (ListRow *r : std::as_const(changed))
        r->original = r->values;
    rebuildView(keep, fallback);
    emit rowsReset();
    emit stateChanged(m_state);
    emit currentRowChanged(m_current);
    notifyDataChanged();
}

void DataList::removeRowsAsDone(const QList<int> &rows)
{
    requireOpen();
    if (m_state != State::Browse || updatesPending())
        throw Error(QStringLiteral("Rows cannot be taken out while the list has changes of its own"));
    if (rows.isEmpty())
        return;
    QSet<const ListRow *> gone;
    // All numbers are turned into rows before any is taken out, since each removal would shift the
    // rest; one out of range throws with the list untouched. Rows 4 and 2 give first = 2, and the
    // row that moves up to index 2 becomes current.
    int first = m_view.size();
    for (int row : rows) {
        gone.insert(rowAt(row));
        first = qMin(first, row);
    }
    std::erase_if(m_rows, [&](const std::unique_ptr<ListRow> &r) {
        if (!gone.contains(r.get()))
            return false;
        if (r->fetched)
            ++m_erasedFetched; // as a deletion committed here
        return true;
    });
    rebuildView(nullptr, first);
    fillEmptyView();
    emit rowsReset();
    emit currentRowChanged(m_current);
    notifyDataChanged();
}

// ---- Filter and search ----

void DataList::rebuildView(ListRow *keep, int fallback)
{
    m_view.rebuild(m_rows, m_state == State::Browse ? nullptr : currentRowPtr());
    const int index = keep ? m_view.indexOf(keep) : -1;
    // A row that still shows stays current wherever it now stands; otherwise the fallback is
    // brought into range, so 7 in a view of five rows gives 4.
    if (index >= 0)
        m_current = index;
    else
        m_current = m_view.isEmpty() ? -1 : qBound(0, fallback, m_view.size() - 1);
}

void DataList::setFilter(const QString &expression)
{
    // Parsed, and on a filtered open list checked, before the view takes it, so a bad expression
    // throws and leaves the former filter in force.
    const FilterExpression parsed = FilterExpression::parse(expression);
    if (isOpen() && m_view.isFiltered())
        m_view.checkFields(parsed);
    m_view.setFilter(parsed);
    if (isOpen() && m_view.isFiltered()) {
        rebuildView(currentRowPtr(), 0);
        fillEmptyView();
        emit rowsReset();
        emit currentRowChanged(m_current);
        notifyDataChanged();
    }
}

void DataList::setFiltered(bool on)
{
    if (m_view.isFiltered() == on)
        return;
    if (on && isOpen())
        m_view.checkFields(m_view.filter());
    m_view.setFiltered(on);
    if (isOpen()) {
        rebuildView(currentRowPtr(), 0);
        fillEmptyView();
        emit rowsReset();
        emit currentRowChanged(m_current);
        notifyDataChanged();
    }
}

bool DataList::locate(const QString &field, const QVariant &value, bool caseInsensitive, bool partial, int from)
{
    requireOpen();
    const int f = requireField(field);
    const FilterView::Match match = FilterView::matcher(m_fields.at(f), value, caseInsensitive, partial);
    // In the order the rows show: the rows read, the rows still to be read (page by page),
    // then the rows appended here, each from row `from` on.
    const auto found = [&](int row) {
        if (row < 0)
            return false;
        // The current row moves only on a match; a search that finds nothing leaves it, though the
        // pages read on the way stay in the list.
        moveTo(row);
        return true;
    };
    from = qMax(0, from);
    if (found(m_view.find(f, match, from, m_view.size(), true)))
        return true;
    // Pages come in ahead of the rows appended here: where those are searched from moves on.
    int appendedFrom = from;
    while (m_reader.canFetchMore()) {
        const auto [first, count] = fetchVisible();
        if (from <= first && found(m_view.find(f, match, first, first + count, true)))
            return true;
        if (from > first)
            appendedFrom += count;
    }
    return found(m_view.find(f, match, appendedFrom, m_view.size(), false));
}

} // namespace plat
