#pragma once
// A data list: the rows of a query, held in memory, with cached changes.
//
// The list reads its rows through a plat::Query on the connection known under its database
// name. A list with key fields (setKeyFields) reads its result in pages: the first page when it
// opens, further pages when a grid scrolls to its end (canFetchMore/fetchMore) or when code
// moves past the last row held (next, moveTo, last, locate, a filter that hides every row held).
// Each page is its own statement, "the rows after the last one read" in the statement's order
// followed by the key (page_statement.h), so no server result stays open between pages; memory
// holds the pages read. recordCount() counts the rows held; totalCount() the whole result. A
// list without key fields, or whose statement cannot be paged, reads every row at open.
// Rows move from the query into the list: the list keeps the only copy. Changes made to the rows (append, edit, delete) are held in the list as pending changes
// until applyUpdates() sends them, in the order they were made, through the list's insert,
// modify and delete statements; commitUpdates() then forgets them as done, cancelUpdates()
// drops them and restores the rows as read.
//
// Rows are numbered from 0 among the visible rows (those that pass the filter while filtering is
// on); the current row is one of them, or -1 while the list is empty.
//
// Notifications, as signals:
// - dataChanged(): the one data-change notification. Emitted once for each of: opened, current
//   row moved, row put into editing, a field value changed, a row appended, posted, cancelled
//   or deleted, pending changes applied, committed or cancelled, filter changed. A step that
//   does several of these (moving away from a row being edited posts it first) emits once per
//   part. Field values set by the new-row handlers and calculated values emit nothing of
//   their own. A step that changes nothing (moving to the row already current) emits nothing.
// - newRecord(): a row was appended and is current, in Insert state; handlers set defaults.
// - afterPost(), afterOpen().
// - currentRowChanged(), stateChanged(), and the row signals that the grid model follows.
//
// Everything runs on the user-interface thread. Errors are raised as plat::Error.

#include "database.h"
#include "filter_expression.h"
#include "page_statement.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <utility>
#include <memory>
#include <vector>

namespace plat {

enum class FieldKind { Text, Number };

struct FieldDef {
    QString name;
    FieldKind kind = FieldKind::Text;
    // Text: the most bytes a value takes in the database's code page (0: no limit), as the
    // column is sized; longer values set are cut on a whole character (code_page_width.h).
    int width = 0;
    // Fixed-width text (a CHAR column): values are read without their trailing blank padding.
    bool fixedWidth = false;
    // Never written back. Read from the result when the statement has a column of that name
    // (a looked-up column joined in), else filled by the calculated-fields handler; the handler
    // also fills appended rows and rows whose stored values changed.
    bool calculated = false;
    // Number fields: how displayText shows values (see formatNumber); empty: plain number.
    QString displayFormat;
};

// A number shown in a display format such as ",0.00": a "," asks for thousands separators,
// the zeros after "." give exactly that many decimals ("#" an optional one), the zeros before
// it the fewest whole digits. ",0." shows no decimals and no point. Text before the first and
// after the last placeholder is copied. With ",0.00", 1234.5 shows as "1,234.50", -0.001 as
// "0.00". An empty format gives the plain number.
QString formatNumber(double value, const QString &format);

// The message of an apply whose statement changed no row.
QString recordChangedMessage();

class DataList : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    // Fills the calculated fields of one row: it reads the row's fields with fieldValue(row, ..)
    // and sets values with setCalculatedValue(row, ..). While it runs, `row` counts all rows,
    // also those the filter hides (with no filter on, the same numbers as everywhere else).
    using CalcHandler = std::function<void(DataList &list, int row)>;

    explicit DataList(QObject *parent = nullptr);
    ~DataList() override;

    // ---- Statement ----
    void setDatabaseName(const QString &name) { m_databaseName = name; }
    QString databaseName() const { return m_databaseName; }
    // Closes the list. Lines are joined by line breaks. Values of parameters that the new
    // statement has again are kept.
    void setSql(const QString &text);
    void setSql(const QStringList &lines) { setSql(lines.join(QLatin1Char('\n'))); }
    QString sql() const { return m_sql; }
    // Parameter names are blind to case; one the statement does not have raises plat::Error.
    // Values stay across close and open.
    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const;

    // The change statements, each with parameters named after fields (new values) and with the
    // prefix OLD_ (values as read), names blind to case.
    void setInsertSql(const QStringList &lines) { m_insertSql = lines.join(QLatin1Char('\n')); }
    void setModifySql(const QStringList &lines) { m_modifySql = lines.join(QLatin1Char('\n')); }
    void setDeleteSql(const QStringList &lines) { m_deleteSql = lines.join(QLatin1Char('\n')); }
    // The fields that identify a row of the result (never NULL): with them the list reads in
    // pages of pageSize rows (default 256). Set while closed.
    void setKeyFields(const QStringList &fields) { m_keyFields = fields; }
    QStringList keyFields() const { return m_keyFields; }
    void setPageSize(int rows) { m_pageSize = qMax(1, rows); }
    int pageSize() const { return m_pageSize; }

    QString insertSql() const { return m_insertSql; }
    QString modifySql() const { return m_modifySql; }
    QString deleteSql() const { return m_deleteSql; }

    // ---- Fields ----
    // Declared while closed. When stored fields are declared, the list has exactly the declared
    // fields, and each stored one must come back from the statement; otherwise it has every
    // column of the result (a column whose values are numbers is a number field), followed by
    // the declared calculated fields.
    void addField(const FieldDef &field);
    void addTextField(const QString &name, int width, bool fixedWidth = true);
    void addNumberField(const QString &name);
    void addCalculatedField(const QString &name, FieldKind kind, int width = 0);
    void clearFields();
    int fieldCount() const { return int(m_fields.size()); }
    const FieldDef &fieldDef(int index) const { return m_fields.at(index); }
    // The field named so, blind to case; -1 when none.
    int fieldIndex(const QString &name) const;
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }
    QStringList fieldNames() const;
    // Also before the fields are known and while open (the grids repaint).
    void setDisplayFormat(const QString &field, const QString &format);

    void setCalcHandler(CalcHandler handler) { m_calc = std::move(handler); }

    // ---- Opening ----
    // Reads the first page (every row, without paging), fills the calculated fields that the
    // result does not hold, makes the first row current. A failure (also in the calculated-fields
    // handler) leaves the list closed.
    void open();
    // Opens the list on rows the caller holds (made in memory, or read by its own statement):
    // no statement is sent. `columns` names the values of each row, in order, as a result's
    // columns would; fields, calculated fields and the filter are set up as for rows read.
    void openOnRows(const QStringList &columns, QVector<QVector<QVariant>> rows);
    // Drops the rows and any pending changes.
    void close();
    bool isOpen() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    // Fills the calculated fields of every row again.
    void refreshCalculated();

    // ---- Pages ----
    // True while rows of the result remain to be read.
    bool canFetchMore() const { return isOpen() && m_more; }
    // Reads the next page (more, while a filter hides every row of a page). Rows read come
    // after the rows held, before any appended row; rows this list wrote itself are not read
    // twice. Emits rowsInserted, never dataChanged: reading more changes no data.
    void fetchMore();
    void fetchAll();
    // The rows of the whole result as the list shows it: while rows remain to be read, a count
    // statement (once per open; with a filter on, it reads them all) with the rows appended
    // here added and the rows deleted here taken away.
    int totalCount();

    // ---- Rows ----
    // The visible rows held (see canFetchMore).
    int recordCount() const { return int(m_view.size()); }
    bool isEmpty() const { return m_view.isEmpty(); }
    int currentRow() const { return m_current; }
    // As a data set has them: bof after first() or a prior() at the first row, eof after last()
    // or a next() at the last row; both on an empty list.
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    // Moving posts a row being edited first. next() past the last row held and moveTo() a row
    // not yet held read further pages; last() reads them all.
    void first();
    void prior();
    void next();
    void last();
    void moveTo(int row); // a row out of range raises plat::Error

    // The current row's value (null without a current row) and any row's value; a missing
    // field raises "Field 'x' not found".
    QVariant fieldValue(const QString &field) const;
    QVariant fieldValue(int row, const QString &field) const;
    // By field number (fieldIndex), for handlers that read many rows.
    QVariant fieldValue(int row, int field) const;
    FieldValue field(const QString &name) const { return FieldValue(name, fieldValue(name)); }
    // The value a field of the current row had when it was read (null for an appended row).
    QVariant oldValue(const QString &field) const;
    // Numbers in their display format, everything else as text; null shows as "".
    QString displayText(int row, const QString &field) const;
    QString displayText(int row, int field) const; // by field number (fieldIndex)

    // ---- Changes ----
    // New row at the end, current, in Insert state; posts a row being edited first.
    void append();
    // Puts the current row into Edit state (nothing when already editing).
    void edit();
    // Sets a stored field of the current row; in Browse state it first puts the row into Edit.
    // Text longer than the field's width is cut; a number field takes numbers or text that
    // reads as one ("" gives null), else plat::Error.
    void setFieldValue(const QString &field, const QVariant &value);
    void setCalculatedValue(int row, const QString &field, const QVariant &value);
    void setCalculatedValue(int row, int field, const QVariant &value);
    // Ends editing, keeping the row's values as a pending change.
    void post();
    // Ends editing, dropping what was changed since it began (an appended row disappears).
    void cancel();
    // Deletes the current row (a row being appended is only cancelled).
    void deleteRow();

    // Posts a row still being edited, then sends every pending change in order. A statement
    // that changes no row fails with recordChangedMessage(). On failure every pending change
    // stays, and applying again sends the whole batch again from the first change: the caller
    // applies inside a server transaction and rolls it back on failure. A driver that cannot
    // tell how many rows a statement changed fails the apply too: success is never assumed.
    void applyUpdates();
    // Forgets the applied changes: the rows count as read. Raises plat::Error when a row is
    // being edited or there are changes made after the last successful apply.
    void commitUpdates();
    // Drops every pending change (and any editing) and restores the rows as read.
    void cancelUpdates();
    bool updatesPending() const { return !m_changes.isEmpty(); }

    // Adds rows that the database already holds (written by the caller's own statement) at the
    // end, as read: no pending change, calculated fields filled, the filter applied. `fields`
    // names the fields that `rows` give values for, in that order (looked-up fields among them:
    // the handler then runs only when some are not named); fields not named are null. A later
    // page does not read them a second time. One batch: rowsReset and one dataChanged, whatever the number of rows; the current
    // row stays. Raises plat::Error for an unknown field or while a row is being edited.
    void appendRowsAsRead(const QStringList &fields, const QVector<QVector<QVariant>> &rows);

    // ---- Filter and search ----
    // In the syntax of filter_expression.h. A malformed expression, or one naming a field the
    // list does not have while filtering is on, raises plat::Error and changes nothing.
    void setFilter(const QString &expression);
    QString filter() const { return m_filter.text(); }
    void setFiltered(bool on);
    bool isFiltered() const { return m_filtered; }
    // Searches the visible rows from the first (reading further pages while none matches) for
    // the first one whose field matches and makes it current; false (nothing moved) when none does. Text fields: equal, or beginning with
    // the value when partial; blind to case when caseInsensitive. Number fields: equal numbers;
    // a value that does not read as a number raises plat::Error.
    bool locate(const QString &field, const QVariant &value, bool caseInsensitive, bool partial);

signals:
    void dataChanged();
    void currentRowChanged(int row);
    void stateChanged(plat::DataList::State state);
    void newRecord();
    void afterPost();
    void afterOpen();
    // For views: all rows replaced, one row appended at the end, one row removed, one row's
    // values changed (-1: every row).
    void rowsReset();
    void rowAppended(int row);
    void rowsInserted(int first, int count); // rows read by fetchMore
    void rowRemoved(int row);
    void rowChanged(int row);

private:
    struct Row;
    enum class ChangeKind { Insert, Modify, Delete };
    struct Change {
        ChangeKind kind;
        Row *row;
    };

    void requireOpen() const;
    int requireField(const QString &name) const;
    Row *rowAt(int row) const;
    Row *currentRowPtr() const { return m_current >= 0 ? m_view.at(m_current) : nullptr; }
    QVariant normalised(const FieldDef &def, const QVariant &value, bool read = false) const;
    QVariant readValue(const FieldDef &def, QVariant &&value) const;
    bool storedDiffers(const Row &row, const QVector<QVariant> &other) const;
    void notifyDataChanged();
    void applyFormats();
    void setState(State state);
    void moveCurrent(int row);
    void calculate(const QVector<Row *> &rows);
    QVector<Row *> allRows() const;
    bool passesFilter(const FilterExpression &filter, const Row &row) const;
    void checkFilterFields(const FilterExpression &filter) const;
    void rebuildView(Row *keep, int fallback);
    void removeRow(Row *row);
    bool hasChange(const Row *row) const;
    void send(const Change &change);
    void openUsing(const std::function<void()> &fill);
    void resetReading();
    void openRows();
    void takeOpened(const QStringList &columns, QVector<QVector<QVariant>> &&rows);
    void bindParams(Query &query) const;
    void setUpFields(const QStringList &columns, const QVector<QVector<QVariant>> &rows);
    // Makes list rows of result rows, skipping rows the list wrote itself; returns them.
    std::vector<std::unique_ptr<Row>> takeRows(QVector<QVector<QVariant>> &&rows);
    void rememberLast(const QVector<QVector<QVariant>> &rows);
    // The next page, or with `rest` every row after the last one read.
    std::vector<std::unique_ptr<Row>> readPage(bool rest = false);
    // Reads pages until one adds a visible row or none remain; returns the first new visible
    // row and their number.
    std::pair<int, int> fetchVisible(bool rest = false);
    void fillEmptyView();
    bool calculatedFromResult() const;
    int countAdjustment() const;

    QString m_databaseName;
    QString m_sql;
    QStringList m_paramNames;
    QVector<QVariant> m_paramValues;
    QString m_insertSql, m_modifySql, m_deleteSql;

    QVector<FieldDef> m_declared;
    QVector<FieldDef> m_fields;
    QHash<QString, QString> m_formats; // display format per field name, lower case
    CalcHandler m_calc;
    QStringList m_keyFields;
    int m_pageSize = 256;

    State m_state = State::Inactive;
    std::vector<std::unique_ptr<Row>> m_rows; // every row, in order, deleted ones included
    QVector<Row *> m_view;                    // the visible rows
    const QVector<Row *> *m_calcSpace = nullptr;
    QVector<int> m_source;      // per field: its column in the result, -1 when none
    std::unique_ptr<sql::PageStatement> m_page; // while the list reads in pages
    bool m_more = false;        // rows of the result remain to be read
    QVector<int> m_afterSource; // the result columns whose last values the next page follows
    QVector<QVariant> m_last;   // those values in the last row read
    QVector<int> m_keyIndex;    // the key fields' numbers
    int m_serverCount = -1;     // the result's rows when first counted (-1: not yet)
    int m_countBase = 0;        // countAdjustment() then
    int m_erasedFetched = 0;    // rows read and then deleted and committed
    int m_current = -1;
    bool m_bof = true;
    bool m_eof = true;

    QVector<QVariant> m_beforeEdit; // the current row's values when editing began
    Row *m_rowBeforeAppend = nullptr;
    QVector<Change> m_changes;
    bool m_unapplied = false; // changes made since the last successful apply

    FilterExpression m_filter;
    bool m_filtered = false;
    int m_quiet = 0; // while handlers fill a new row, field changes emit nothing
};

} // namespace plat
