/*
 * Holds one value per distinct parameter name and, for each marker, the index of its name, so a
 * repeated name is stored once and handed out at every place. setMarkers builds these tables and
 * must come before setValue, which refuses names it does not find there. Separate flags tell a
 * parameter set to null from one never set.
 */
#include "named_parameters.h"
#include "error.h"

namespace plat {

void NamedParameters::setMarkers(const QStringList &markers, bool keepValues)
{
    // Built aside and moved in at the end, because the old index, values and flags are still read
    // below.
    NamedParameters fresh;
    fresh.m_markers = markers;
    fresh.m_markerName.reserve(markers.size());
    for (const QString &marker : markers) {
        const QString key = marker.toLower();
        auto it = fresh.m_index.constFind(key);
        if (it == fresh.m_index.constEnd()) {
            // The size before the append is the new name's index. Markers a, B, A give the names
            // a, B and the marker indexes 0, 1, 0.
            it = fresh.m_index.insert(key, int(fresh.m_names.size()));
            fresh.m_names << marker;
        }
        fresh.m_markerName << *it;
    }
    fresh.m_values = QVector<QVariant>(fresh.m_names.size());
    fresh.m_set = QVector<bool>(fresh.m_names.size(), false);
    if (keepValues) {
        for (int i = 0; i < fresh.m_names.size(); ++i) {
            const auto old = m_index.constFind(fresh.m_names.at(i).toLower());
            if (old != m_index.constEnd() && m_set.at(*old)) {
                fresh.m_values[i] = m_values.at(*old);
                fresh.m_set[i] = true;
            }
        }
    }
    *this = std::move(fresh);
}

void NamedParameters::setValue(const QString &name, const QVariant &value)
{
    const auto it = m_index.constFind(name.toLower());
    if (it == m_index.constEnd())
        throw Error(QStringLiteral("Parameter '%1' not found").arg(name));
    m_values[*it] = value;
    m_set[*it] = true;
}

QVariant NamedParameters::value(const QString &name) const
{
    const auto it = m_index.constFind(name.toLower());
    return it == m_index.constEnd() ? QVariant() : m_values.at(*it);
}

void NamedParameters::takeValuesFrom(const NamedParameters &other)
{
    for (int i = 0; i < m_names.size(); ++i) {
        if (other.contains(m_names.at(i))) {
            m_values[i] = other.value(m_names.at(i));
            // Set even when the other side has no value, so markerValues then sends null instead
            // of raising.
            m_set[i] = true;
        }
    }
}

QVector<QVariant> NamedParameters::markerValues() const
{
    QVector<QVariant> values;
    values.reserve(m_markers.size());
    for (qsizetype m = 0; m < m_markers.size(); ++m) {
        const int index = m_markerName.at(m);
        if (!m_set.at(index))
            throw Error(QStringLiteral("No value for parameter '%1'").arg(m_markers.at(m)));
        values << m_values.at(index);
    }
    return values;
}

} // namespace plat
