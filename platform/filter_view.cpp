/*
 * Tests rows against the parsed filter and keeps the result as an ordered vector of row pointers,
 * which the search then walks. A full rebuild retests the whole list, while newly read rows are
 * tested alone and spliced in. The splice and the search rely on each row's fetched flag and on
 * fetched rows forming one block at the front.
 */
#include "filter_view.h"

namespace plat {

void FilterView::checkFields(const FilterExpression &filter) const
{
    for (const QString &name : filter.fieldNames())
        requireField(m_fields, name);
}

bool FilterView::passes(const ListRow &row) const
{
    return m_filter.matches([&](const QString &name) {
        const int f = requireField(m_fields, name);
        return FilterOperand{row.values.at(f), m_fields.at(f).kind == FieldKind::Number};
    });
}

void FilterView::rebuild(const std::vector<std::unique_ptr<ListRow>> &all, const ListRow *editing)
{
    const bool filtering = isFiltering();
    // Collected apart from m_rows, so if a test raises plat::Error the view keeps its previous
    // rows.
    QVector<ListRow *> rows;
    rows.reserve(qsizetype(all.size()));
    for (const auto &r : all) {
        if (r->deleted)
            continue;
        // The edited row skips the filter test only; once deleted it is dropped above like the
        // others.
        if (filtering && r.get() != editing && !passes(*r))
            continue;
        rows << r.get();
    }
    m_rows = std::move(rows);
}

std::pair<int, int> FilterView::insertRead(const QVector<ListRow *> &read)
{
    const bool filtering = isFiltering();
    QVector<ListRow *> shown;
    for (ListRow *r : read)
        if (!filtering || passes(*r))
            shown << r;
    // With three fetched and two appended rows showing, two passing rows go in at 3 and the result
    // is {3, 2}.
    int first = 0;
    while (first < m_rows.size() && m_rows.at(first)->fetched)
        ++first;
    if (!shown.isEmpty()) {
        m_rows.insert(first, shown.size(), nullptr);
        std::copy(shown.begin(), shown.end(), m_rows.begin() + first);
    }
    return {first, int(shown.size())};
}

FilterView::Match FilterView::matcher(const FieldDef &field, const QVariant &value, bool caseInsensitive, bool partial)
{
    if (field.kind == FieldKind::Number) {
        const QVariant wanted = field.fromInput(value);
        return [wanted](const QVariant &v) {
            // A null QVariant converts to 0.0, so without the null checks an empty field would
            // match a search for 0.
            return sameValue(v, wanted) || (!v.isNull() && !wanted.isNull() && v.toDouble() == wanted.toDouble());
        };
    }
    const QString wanted = value.isNull() ? QString() : value.toString();
    const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    return [wanted, cs, partial](const QVariant &v) {
        const QString text = v.isNull() ? QString() : v.toString();
        return partial ? text.startsWith(wanted, cs) : text.compare(wanted, cs) == 0;
    };
}

int FilterView::find(int field, const Match &match, int from, int to, bool read) const
{
    for (int i = qMax(0, from); i < to && i < m_rows.size(); ++i) {
        const ListRow *r = m_rows.at(i);
        if (r->fetched == read && match(r->values.at(field)))
            return i;
    }
    return -1;
}

} // namespace plat
