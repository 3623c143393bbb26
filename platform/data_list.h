#pragma once
// A data list: the rows of a query, held in memory, with cached changes. The grids, the
// navigator and the data-bound controls bind to it; it is made of four parts, each its own
// class, as Qt cuts its models:
// - the reader (paged_reader.h) reads the result: a list with key fields (setKeyFields) reads
//   it in pages, the first when it opens, further ones when a grid scrolls to its end
//   (canFetchMore/fetchMore) or when code moves past the last row held (next, moveTo, last,
//   locate, a filter that hides every row held). Pages grow as reading goes on. No server
//   result stays open between pages; memory holds the pages read. recordCount() counts the
//   rows held; totalCount() the whole result. A list without key fields, or whose statement
//   cannot be paged, reads every row at open;
// - the change log (change_log.h) holds the changes made to the rows (append, edit, delete)
//   until applyUpdates() sends them, in the order they were made, through the list's insert,
//   modify and delete statements; commitUpdates() then forgets them as done, cancelUpdates()
//   drops them and restores the rows as read;
// - the view (filter_view.h) is the rows that show while a filter is on, and the search;
// - the fields (field_def.h) say how values are read, set and shown (number_format.h).
// The list itself keeps the rows (the only copy: rows move from the reader into it), the
// current row and its editing, the calculated fields, and tells the views what happened.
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

#include "change_log.h"
#include "database.h"
#include "field_def.h"
#include "filter_view.h"
#include "number_format.h"
#include "paged_reader.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <utility>
#include <memory>
#include <vector>

namespace plat {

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
    void setDatabaseName(const QString &name) { m_reader.setDatabaseName(name); }
    QString databaseName() const { return m_reader.databaseName(); }
    // Closes the list. Values of parameters that the new statement has again are kept.
    void setSql(const QString &text);
    QString sql() const { return m_sql; }
    // Parameter names are blind to case; one the statement does not have raises plat::Error.
    // Values stay across close and open; one never set is sent as null.
    void setParam(const QString &name, const QVariant &value) { m_reader.setParam(name, value); }
    QVariant param(const QString &name) const { return m_reader.param(name); }
    // All of them, for a statement made from this one (Query::setParams).
    const NamedParameters &parameters() const { return m_reader.parameters(); }

    // The change statements, each with parameters named after fields (new values) and with the
    // prefix OLD_ (values as read), names blind to case. Lines are joined by line breaks.
    void setInsertSql(const QStringList &lines) { m_log.setStatement(ChangeLog::Kind::Insert, lines.join(QLatin1Char('\n'))); }
    void setModifySql(const QStringList &lines) { m_log.setStatement(ChangeLog::Kind::Modify, lines.join(QLatin1Char('\n'))); }
    void setDeleteSql(const QStringList &lines) { m_log.setStatement(ChangeLog::Kind::Delete, lines.join(QLatin1Char('\n'))); }
    QString insertSql() const { return m_log.statement(ChangeLog::Kind::Insert); }
    // The order the rows are read in: by `field`, a column of the statement's result, ascending
    // or descending (the key fields after it, so that pages follow on), in place of the
    // statement's own ORDER BY; an empty field: the statement's own order. Kept across setSql
    // and reopening. An open list is read again from its first row; a field that is no column
    // of the result raises plat::Error and leaves the order as it was.
    void setSortOrder(const QString &field, bool descending = false);
    QString sortField() const { return m_sortField; }
    bool isSortDescending() const { return m_sortDescending; }
    // Whether the open list can be read in the order of `field`: one read from the result
    // (not one that the calculated-fields handler fills).
    bool canSortBy(const QString &field) const;

    // The fields that identify a row of the result (never NULL): with them the list reads in
    // pages, the first of pageSize rows (default 256), each further one twice the one before,
    // up to largestPage rows (default 4096). Set while closed.
    void setKeyFields(const QStringList &fields);
    void setPageSize(int rows) { m_reader.setPageSize(rows); }
    void setLargestPage(int rows) { m_reader.setLargestPage(rows); }

    // ---- Fields ----
    // Declared while closed. When stored fields are declared, the list has exactly the declared
    // fields, and each stored one must come back from the statement; otherwise it has every
    // column of the result (a column whose values are numbers is a number field), followed by
    // the declared calculated fields.
    void addField(const FieldDef &field);
    void addTextField(const QString &name, int width, bool fixedWidth = true);
    void addNumberField(const QString &name);
    void addCalculatedField(const QString &name, FieldKind kind, int width = 0);
    int fieldCount() const { return int(m_fields.size()); }
    const FieldDef &fieldDef(int index) const { return m_fields.at(index); }
    // The field named so, blind to case; -1 when none.
    int fieldIndex(const QString &name) const { return indexOfField(m_fields, name); }
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }
    QStringList fieldNames() const;
    // Also before the fields are known and while open (the grids repaint).
    void setDisplayFormat(const QString &field, const QString &format);

    void setCalcHandler(CalcHandler handler) { m_calc = std::move(handler); }

    // ---- Opening ----
    // Reads the first page (every row when the list is not paged), fills the calculated fields
    // that the result does not hold, makes the first row current. A failure (also in the calculated-fields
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
    bool canFetchMore() const { return isOpen() && m_reader.canFetchMore(); }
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
    int recordCount() const { return m_view.size(); }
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
    bool updatesPending() const { return !m_log.isEmpty(); }

    // Adds rows that the database already holds (written by the caller's own statement) at the
    // end, as read: no pending change, calculated fields filled, the filter applied. `fields`
    // names the fields that `rows` give values for, in that order (looked-up fields among them:
    // the handler then runs only when some are not named); fields not named are null. A later
    // page does not read them a second time. One batch: rowsReset and one dataChanged, whatever
    // the number of rows; the current row stays. Raises plat::Error for an unknown field or while a row is being edited.
    // The values are moved out of `rows` (pass it moved: thousands of rows are not copied).
    void appendRowsAsRead(const QStringList &fields, QVector<QVector<QVariant>> rows);

    // Takes out rows that the database no longer holds (deleted by the caller's own statement,
    // committed): no statement is sent, the count follows, and the row where the first of them
    // stood becomes current. `rows` are visible rows (as currentRow counts them). One batch:
    // rowsReset, whatever the number of rows. Raises plat::Error for a row out of range, while
    // a row is being edited, or while the list has changes of its own not yet committed.
    void removeRowsAsDone(const QList<int> &rows);

    // ---- Filter and search ----
    // In the syntax of filter_expression.h. A malformed expression, or one naming a field the
    // list does not have while filtering is on, raises plat::Error and changes nothing.
    void setFilter(const QString &expression);
    QString filter() const { return m_view.filter().text(); }
    void setFiltered(bool on);
    bool isFiltered() const { return m_view.isFiltered(); }
    // Searches the visible rows from row `from` on (the first by default; further pages are
    // read while none matches) for the first one whose field matches and makes it current;
    // false (nothing moved) when none does. Text fields: equal, or beginning with the value when partial; blind to case when
    // caseInsensitive. Number fields: equal numbers; a value that does not read as a number
    // raises plat::Error.
    bool locate(const QString &field, const QVariant &value, bool caseInsensitive, bool partial, int from = 0);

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
    void rowsInserted(int first, int count); // rows of a further page
    void rowRemoved(int row);
    void rowChanged(int row);

private:
    void requireOpen() const;
    int requireField(const QString &name) const { return plat::requireField(m_fields, name); }
    ListRow *rowAt(int row) const;
    ListRow *currentRowPtr() const { return m_current >= 0 ? m_view.at(m_current) : nullptr; }
    bool storedDiffers(const ListRow &row, const QVector<QVariant> &other) const;
    void notifyDataChanged();
    void applyFormats();
    void setState(State state);
    void moveCurrent(int row);
    void calculate(const QVector<ListRow *> &rows);
    QVector<ListRow *> allRows() const;
    void rebuildView(ListRow *keep, int fallback);
    void removeRow(ListRow *row);
    void openUsing(const std::function<void()> &fill);
    // Takes the rows the reader gave when it opened.
    void openRows(QVector<QVector<QVariant>> &&rows);
    void setUpFields(const QVector<QVector<QVariant>> &rows);
    // Makes list rows of result rows; returns them.
    std::vector<std::unique_ptr<ListRow>> takeRows(QVector<QVector<QVariant>> &&rows) const;
    // The keys of the rows appended or re-keyed here, which a later page may hold again.
    QSet<QString> writtenKeys() const;
    // Reads pages (the rest with `rest`) until one adds a visible row or none remain; returns
    // the first new visible row and their number.
    std::pair<int, int> fetchVisible(bool rest = false);
    void fillEmptyView();
    bool calculatedFromResult() const;
    int countAdjustment() const;

    // The statement as the reader reads it: the list's own, in the sort order when one is set.
    QString readStatement() const;

    PagedReader m_reader;
    ChangeLog m_log;
    QString m_sql; // the list's own statement
    QString m_sortField;
    bool m_sortDescending = false;

    QVector<FieldDef> m_declared;
    QVector<FieldDef> m_fields;
    QHash<QString, QString> m_formats; // display format per field name, lower case
    CalcHandler m_calc;
    QStringList m_keyFields;
    QVector<int> m_keyIndex; // the key fields' numbers
    QVector<int> m_source;   // per field: its column in the result, -1 when none

    State m_state = State::Inactive;
    std::vector<std::unique_ptr<ListRow>> m_rows; // every row, in order, deleted ones included
    FilterView m_view{m_fields};                 // the visible rows
    const QVector<ListRow *> *m_calcSpace = nullptr;
    int m_serverCount = -1;     // the result's rows when first counted (-1: not yet)
    int m_countBase = 0;        // countAdjustment() then
    int m_erasedFetched = 0;    // rows read and then deleted and committed
    int m_current = -1;
    bool m_bof = true;
    bool m_eof = true;

    QVector<QVariant> m_beforeEdit; // the current row's values when editing began
    ListRow *m_rowBeforeAppend = nullptr;
    int m_quiet = 0; // while handlers fill a new row, field changes emit nothing
};

} // namespace plat
