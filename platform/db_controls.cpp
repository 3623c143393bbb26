#include "db_controls.h"
#include "code_page_width.h"
#include "error.h"

namespace plat {

// ---- FieldLink ----

void FieldLink::setDataSource(DataSource *source)
{
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_source = source;
    if (source) {
        // The box's own write does not reload it: the text stays as typed ("12." in a number
        // box stays, although the field holds 12).
        auto follow = [this]() {
            if (!m_writing)
                emit reload();
        };
        m_connections << connect(source, &DataSource::dataChanged, this, follow)
                      << connect(source, &DataSource::currentRowChanged, this, follow)
                      << connect(source, &DataSource::stateChanged, this, follow)
                      << connect(source, &DataSource::dataListChanged, this, follow);
    }
    emit reload();
}

void FieldLink::setDataField(const QString &field)
{
    m_field = field;
    emit reload();
}

bool FieldLink::hasRow() const
{
    const DataList *list = m_source ? m_source->dataList() : nullptr;
    return list && list->isOpen() && list->currentRow() >= 0 && list->hasField(m_field);
}

QString FieldLink::text() const
{
    if (!hasRow())
        return QString();
    const QVariant v = m_source->dataList()->fieldValue(m_field);
    return v.isNull() ? QString() : v.toString();
}

int FieldLink::width() const
{
    const DataList *list = m_source ? m_source->dataList() : nullptr;
    const int f = list ? list->fieldIndex(m_field) : -1;
    if (f < 0 || list->fieldDef(f).kind != FieldKind::Text)
        return 0;
    return list->fieldDef(f).width;
}

void FieldLink::write(const QString &text)
{
    if (!hasRow())
        return;
    DataList *list = m_source->dataList();
    try {
        const QVariant old = list->fieldValue(m_field);
        const QString shown = old.isNull() ? QString() : old.toString();
        // An empty box over an empty field is no change (the field stays null).
        if (shown == text)
            return;
        m_writing = true;
        list->setFieldValue(m_field, text);
        m_writing = false;
    } catch (const Error &e) {
        m_writing = false;
        m_source->reportError(e.message());
        emit reload();
    }
}

// ---- DbEdit ----

DbEdit::DbEdit(QWidget *parent) : QLineEdit(parent), m_link(new FieldLink(this))
{
    connect(m_link, &FieldLink::reload, this, &DbEdit::load);
    connect(this, &QLineEdit::textChanged, this, &DbEdit::written);
}

namespace {
// A box takes no more than its column holds: at most `width` code-page bytes, so never more
// characters than that either.
void limitBox(QLineEdit *box, int width)
{
    box->setMaxLength(width > 0 ? width : 32767);
    auto *bytes = qobject_cast<CodePageWidthValidator *>(const_cast<QValidator *>(box->validator()));
    if (width <= 0) {
        if (bytes)
            box->setValidator(nullptr);
        return;
    }
    if (!bytes)
        box->setValidator(new CodePageWidthValidator(width, box));
    else
        bytes->setBytes(width);
}
} // namespace

void DbEdit::load()
{
    limitBox(this, m_link->width());
    const QString value = m_link->text();
    if (text() == value)
        return;
    m_loading = true;
    setText(value);
    m_loading = false;
}

void DbEdit::written(const QString &text)
{
    if (!m_loading)
        m_link->write(text);
}

// ---- DbComboBox ----

DbComboBox::DbComboBox(QWidget *parent) : QComboBox(parent), m_link(new FieldLink(this))
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    connect(m_link, &FieldLink::reload, this, &DbComboBox::load);
    connect(lineEdit(), &QLineEdit::textChanged, this, &DbComboBox::written);
    // Filling or clearing the items makes the box show the first item (or nothing) on its
    // own: that is not the user's choice, so it is not written, and the field's value returns.
    QAbstractItemModel *items = model();
    auto hold = [this]() { m_loading = true; };
    auto release = [this]() {
        m_loading = false;
        load();
    };
    connect(items, &QAbstractItemModel::rowsAboutToBeInserted, this, hold);
    connect(items, &QAbstractItemModel::rowsInserted, this, release);
    connect(items, &QAbstractItemModel::rowsAboutToBeRemoved, this, hold);
    connect(items, &QAbstractItemModel::rowsRemoved, this, release);
    connect(items, &QAbstractItemModel::modelAboutToBeReset, this, hold);
    connect(items, &QAbstractItemModel::modelReset, this, release);
}

void DbComboBox::load()
{
    limitBox(lineEdit(), m_link->width());
    const QString value = m_link->text();
    if (currentText() == value)
        return;
    m_loading = true;
    setEditText(value);
    m_loading = false;
}

void DbComboBox::written(const QString &text)
{
    if (!m_loading)
        m_link->write(text);
}

} // namespace plat
