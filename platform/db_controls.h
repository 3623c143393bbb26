#pragma once
// Edit boxes bound to a field of a data source's current row: they show the row's value and
// every change of their text (typed, or set by the program) is written into the field at once,
// which is a data change of the list. A box takes at most as many code-page bytes as its field
// holds (code_page_width.h). Without a current row the box is empty and its text is not written anywhere.

#include "data_source.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

namespace plat {

// What a bound box shares: which field of which source, and the way between text and field.
class FieldLink : public QObject {
    Q_OBJECT
public:
    explicit FieldLink(QObject *parent) : QObject(parent) {}

    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_source; }
    void setDataField(const QString &field);
    QString dataField() const { return m_field; }

    // The current row's value as the box shows it, and the field's width (0: none or unknown).
    bool hasRow() const;
    QString text() const;
    int width() const;
    // Writes the box's text into the field; a failure is reported through the data source.
    void write(const QString &text);

signals:
    // The box shows the current row's value again.
    void reload();

private:
    QPointer<DataSource> m_source;
    QList<QMetaObject::Connection> m_connections;
    QString m_field;
    bool m_writing = false;
};

class DbEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DbEdit(QWidget *parent = nullptr);

    void setDataSource(DataSource *source) { m_link->setDataSource(source); }
    DataSource *dataSource() const { return m_link->dataSource(); }
    void setDataField(const QString &field) { m_link->setDataField(field); }
    QString dataField() const { return m_link->dataField(); }

private:
    void load();
    void written(const QString &text);

    FieldLink *m_link;
    bool m_loading = false;
};

// An editable drop-down box: free text, or one of its items.
class DbComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DbComboBox(QWidget *parent = nullptr);

    void setDataSource(DataSource *source) { m_link->setDataSource(source); }
    DataSource *dataSource() const { return m_link->dataSource(); }
    void setDataField(const QString &field) { m_link->setDataField(field); }
    QString dataField() const { return m_link->dataField(); }

private:
    void load();
    void written(const QString &text);

    FieldLink *m_link;
    bool m_loading = false;
};

} // namespace plat
