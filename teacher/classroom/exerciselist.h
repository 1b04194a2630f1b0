#pragma once

#include <QString>
#include <QVariant>

namespace orvia::dataset {
class Dataset;
}

namespace orvia::classroom {

// An ordered list of exercises (a package's rows or a student's to-do list): rows that point at
// an exercise, belong to one owner and are numbered by `ordning` from 1.
class ExerciseList {
public:
    ExerciseList(dataset::Dataset &rows, QString keyField, QString ownerField)
        : m_rows(rows), m_key(std::move(keyField)), m_owner(std::move(ownerField))
    {}

    dataset::Dataset &rows() const { return m_rows; }

    // Appends and posts a row for the exercise at the end of the list (not applied).
    void append(const QVariant &owner, const QVariant &ovnid, const QVariant &program,
                const QVariant &rubrik);
    // Appends every row of `source`, in its order, after the rows already here.
    void appendAll(const QVariant &owner, dataset::Dataset &source);

    // Sends the pending changes; a refused batch is taken back so the list shows what the
    // server holds. True when everything was saved.
    bool apply();

    // Deletes the current row and numbers the rest 1, 2, 3 … in one apply; the selection stays
    // at the same position. False when the server refused it (the list is then unchanged).
    bool removeCurrent();

    // Swaps the current row with its neighbour (-1 up, +1 down) by exchanging their `ordning`
    // values; posted, not applied. The moved row stays current. False when there is no neighbour.
    bool moveCurrent(int direction);

    // Rows numbered 1..n in their shown order, where their numbers are not already so.
    void renumber();

private:
    int nextOrder() const;

    dataset::Dataset &m_rows;
    QString m_key;
    QString m_owner;
};

} // namespace orvia::classroom
