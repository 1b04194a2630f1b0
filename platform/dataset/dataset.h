#pragma once

#include "common/dataset/table.h"
#include "platform/dataset/provider.h"
#include "platform/dataset/reconcile.h"

#include <QDateTime>
#include <QObject>
#include <QSet>

#include <memory>
#include <vector>

namespace orvia::dataset {

// An in-memory table with a current row, edit states, a change log and events. Bound to a
// provider it is a remote dataset (open fetches all rows, applyUpdates sends the change log);
// without one it is a local table. Field names are matched case-insensitively. Misuse and bad
// values throw orvia::Error.
class Dataset : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    Q_ENUM(State)

    explicit Dataset(QObject *parent = nullptr);
    ~Dataset() override;

    // --- set-up
    void setProvider(DatasetProvider *provider); // not owned; null makes a local table
    DatasetProvider *provider() const { return m_provider; }
    void setFields(const FieldDefs &fields); // the declared layout; only while closed
    const FieldDefs &fields() const { return m_fields; }
    int fieldIndex(QStringView name) const; // throws when there is no such field
    bool hasField(QStringView name) const;
    void setFieldReadOnly(QStringView name, bool readOnly);
    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const;
    const Params &params() const { return m_params; }
    // A local table without a change log applies every change at once (the training table).
    void setLogChanges(bool on) { m_logChanges = on; }
    bool logChanges() const { return m_logChanges; }

    // --- lifecycle
    void open();
    // Opened with its fields and no rows, without asking the provider: for rows made here that
    // are applied to the provider later (a fresh result's answers, while the server is away).
    void openEmpty();
    void close();
    bool isOpen() const { return m_state != State::Inactive; }
    void refresh();       // same parameters; keeps the current row by key where it still exists
    void refreshRecord(); // fetches the current row again (drops its pending change)
    void emptyTable();    // removes every row and the change log
    void loadFromTable(const Table &table);
    Table toTable() const; // rows with their change-log state, then the deleted ones
    void loadFromFile(const QString &path);
    void saveToFile(const QString &path);

    // --- navigation (rows as seen through index and filter)
    int recordCount() const { return int(m_view.size()); }
    bool isEmpty() const { return m_view.isEmpty(); }
    int recNo() const { return m_cur + 1; } // 1-based, 0 without a current row
    int currentRow() const { return m_cur; }
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    void first();
    void last();
    void next();
    void prior();
    void moveTo(int recNo);
    bool locate(QStringView field, const QVariant &value);

    // --- fields of the current row (the edit buffer while editing)
    QVariant value(QStringView field) const;
    QString text(QStringView field) const;
    int integer(QStringView field) const;
    double number(QStringView field) const;
    bool boolean(QStringView field) const;
    QDateTime dateTime(QStringView field) const;
    bool isNull(QStringView field) const;
    void setValue(QStringView field, const QVariant &value);
    void setText(QStringView field, const QString &text);
    void setInteger(QStringView field, int value) { setValue(field, value); }
    void setBoolean(QStringView field, bool value) { setValue(field, value); }
    void setDateTime(QStringView field, const QDateTime &value) { setValue(field, value); }
    void setNull(QStringView field) { setValue(field, QVariant()); }
    // Any row of the view, for models.
    QVariant valueAt(int row, int column) const;
    RowState rowState() const; // of the current row
    RowState rowStateAt(int row) const;

    // --- editing
    State state() const { return m_state; }
    void append();
    void insert(); // before the current row
    void edit();
    void post(); // checks required fields
    void cancel();
    void remove(); // deletes the current row

    // --- change log
    int changeCount() const;
    void cancelUpdates();
    void revertRecord();   // the current row back to its last applied state
    bool undoLastChange(); // false when there was nothing to undo
    void mergeChangeLog(); // the changes become the data; nothing pending
    // Sends the change log; refused rows go to reconcileError. maxErrors < 0 tolerates any
    // number of refusals. Returns the number of refused rows.
    int applyUpdates(int maxErrors = 0);

    // --- index and filter
    void setIndexField(const QString &field); // empty for the natural order; stable
    QString indexField() const;
    void setFilter(const QString &expression); // "<field> = True"
    QString filter() const { return m_filterText; }
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }
    // Besides the expression: only rows whose `field` lies in [from, to). An empty field name
    // lifts it; closing the dataset keeps it.
    void setRangeFilter(const QString &field, const QVariant &from, const QVariant &to);

    // --- bound controls
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disabled > 0; }

signals:
    void beforeOpen();
    void afterOpen();
    void afterScroll();
    void newRecord();
    void beforeClose();
    void afterClose();
    void afterPost();
    void afterDelete();
    void afterApply();
    void afterRefresh();
    void reconcileError(orvia::dataset::ReconcileError *error);

    // For views and bound controls; held back while controls are disabled and replaced by one
    // viewReset when they are enabled again.
    void viewReset();
    void viewRowInserting(int row); // before the change, as item models need
    void viewRowInserted(int row);
    void viewRowRemoving(int row);
    void viewRowRemoved(int row);
    void viewRowChanged(int row);
    void currentChanged(int row);
    void stateChanged(orvia::dataset::Dataset::State state);

private:
    struct Row;
    struct UndoStep;

    void requireOpen() const;
    void requireEditing() const;
    void checkBrowseMode();
    const RowValues *currentValues() const;
    Row *currentRowPtr() const;
    void setCurrent(int row, bool scrolled);
    void setState(State s);
    void rebuildView(Row *keep);
    void refilter(); // the view again after a filter changed, from the current row
    bool visible(const Row &row) const;
    void takeTable(const Table &table, bool mapToDeclared);
    void clearData();
    void beginNewRow(qsizetype naturalPos, int viewPos);
    void markChanged(Row &row);
    void revertRow(Row *row);
    bool popUndo();
    void destroyRow(Row *row);
    qsizetype naturalIndex(const Row *row) const;
    RowValues keyOf(const RowValues &values) const;
    std::vector<Row *> pendingRows(const QSet<Row *> &excluded) const;
    void notifyReset();
    template <typename F> void notify(F &&f);

    DatasetProvider *m_provider = nullptr;
    FieldDefs m_declared;
    FieldDefs m_fields;
    QSet<int> m_writable; // read-only fields made writable for the moment
    Params m_params;
    bool m_logChanges = true;

    State m_state = State::Inactive;
    std::vector<std::unique_ptr<Row>> m_rows;    // natural order
    std::vector<std::unique_ptr<Row>> m_removed; // deleted rows, kept for the log and undo
    QList<Row *> m_view;
    int m_cur = -1;
    bool m_bof = true;
    bool m_eof = true;
    RowValues m_buffer;
    Row *m_editRow = nullptr;
    qsizetype m_editNatural = 0; // where the inserting row sits in m_rows
    std::vector<UndoStep> m_undo;
    quint64 m_seq = 0;

    int m_indexField = -1;
    int m_filterField = -1;
    QString m_filterText;
    bool m_filtered = false;
    int m_rangeField = -1;
    QVariant m_rangeFrom;
    QVariant m_rangeTo;
    int m_disabled = 0;
};

} // namespace orvia::dataset

Q_DECLARE_METATYPE(orvia::dataset::ReconcileError *)
