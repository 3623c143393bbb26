#pragma once
// The named parameters of one statement and their values: the one store of them, used by the
// query objects and by the lists that hand their values on to the statements they send.
//
// A statement names a parameter with a colon before the name (sql_text.h); names are compared
// without regard to case, one name may stand several times, and each name has one value.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace plat {

class NamedParameters {
public:
    // The parameters of a statement whose markers name `markers` (a name per marker, in order,
    // as sql::prepare gives them). With `keepValues`, a name that was here before keeps its
    // value; every other name has none yet.
    void setMarkers(const QStringList &markers, bool keepValues);

    // The distinct names, as first written.
    const QStringList &names() const { return m_names; }
    bool contains(const QString &name) const { return m_index.contains(name.toLower()); }
    // Raises plat::Error "Parameter 'x' not found" for a name the statement does not have.
    void setValue(const QString &name, const QVariant &value);
    // Null for a name without a value, or one the statement does not have.
    QVariant value(const QString &name) const;
    // Sets each parameter here that `other` also has, to its value there (null when it has none).
    void takeValuesFrom(const NamedParameters &other);
    // The values in the order of the markers; raises plat::Error "No value for parameter 'x'"
    // for one that was never given a value.
    QVector<QVariant> markerValues() const;

private:
    QStringList m_markers;          // name per marker
    QVector<int> m_markerName;      // per marker: its index among the distinct names
    QHash<QString, int> m_index;    // lower-cased name -> index: binding many stays linear
    QStringList m_names;
    QVector<QVariant> m_values;
    QVector<bool> m_set;
};

} // namespace plat
