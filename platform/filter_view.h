#pragma once
// The rows of a data list that show, in the list's order (as QSortFilterProxyModel filters
// a model): every row not deleted, or, while filtering is on, those that pass the filter
// (filter_expression.h); and the search over them.
//
// Rows read from the result come first, in the result's order; rows appended here follow.
// The view points at the list's rows (list_row.h) and reads their values by the list's fields.

#include "field_def.h"
#include "filter_expression.h"
#include "list_row.h"

#include <QVector>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace plat {

class FilterView {
public:
    // `fields` are the list's fields, read whenever a row is tested.
    explicit FilterView(const QVector<FieldDef> &fields) : m_fields(fields) {}

    // ---- The filter ----
    const FilterExpression &filter() const { return m_filter; }
    void setFilter(const FilterExpression &filter) { m_filter = filter; }
    bool isFiltered() const { return m_filtered; }
    void setFiltered(bool on) { m_filtered = on; }
    // Filtering is on and the filter lets not every row through.
    bool isFiltering() const { return m_filtered && !m_filter.isEmpty(); }
    // Raises plat::Error for a field of `filter` that the list does not have.
    void checkFields(const FilterExpression &filter) const;
    bool passes(const ListRow &row) const;

    // ---- The rows that show ----
    const QVector<ListRow *> &rows() const { return m_rows; }
    int size() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    ListRow *at(int index) const { return m_rows.at(index); }
    int indexOf(const ListRow *row) const { return int(m_rows.indexOf(row)); }
    void clear() { m_rows.clear(); }
    // Every row of `all` that is not deleted and passes; `editing` shows whatever its values.
    void rebuild(const std::vector<std::unique_ptr<ListRow>> &all, const ListRow *editing);
    // Rows just read: those that pass go after the rows read before them, ahead of the rows
    // appended here. Returns where the first went and how many went in.
    std::pair<int, int> insertRead(const QVector<ListRow *> &read);
    void append(ListRow *row) { m_rows.append(row); }
    void removeAt(int index) { m_rows.removeAt(index); }
    void remove(const ListRow *row) { m_rows.removeAll(row); }

    // ---- Searching ----
    using Match = std::function<bool(const QVariant &value)>;
    // What a search for `value` in `field` accepts. Text fields: equal, or beginning with the
    // value when `partial`; blind to case when `caseInsensitive`. Number fields: equal
    // numbers; a value that does not read as a number raises plat::Error.
    static Match matcher(const FieldDef &field, const QVariant &value, bool caseInsensitive, bool partial);
    // The first of the rows from..to-1 that was read (`read`) or appended here (!`read`) and
    // whose field matches; -1 when none.
    int find(int field, const Match &match, int from, int to, bool read) const;

private:
    const QVector<FieldDef> &m_fields;
    FilterExpression m_filter;
    bool m_filtered = false;
    QVector<ListRow *> m_rows;
};

} // namespace plat
