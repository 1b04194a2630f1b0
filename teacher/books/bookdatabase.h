#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace orvia {
class TClientModule1;
}

namespace orvia::books {

// "Spara övning i databas": a book exercise becomes a new exercise of the exercise editor, in
// the editor's own datasets (RedOvnCDS, RedOrdlistaCDS), applied to the server at once.
class BookDatabase {
public:
    using Fields = QList<QPair<QString, QVariant>>;

    explicit BookDatabase(TClientModule1 &data) : m_data(data) {}

    // Appends and applies the exercise, then its words in order; returns the key the server
    // gave the exercise. Throws orvia::Error when the server refuses either.
    int saveExercise(const Fields &exercise, const QList<Fields> &words);

    // The book's rows that become words: the two practice rows always (they are the session's
    // test words by position), every later row only when it holds anything, so a short book
    // gives no blank screens.
    static QList<Fields> wordsToStore(const QList<Fields> &rows);

private:
    TClientModule1 &m_data;
};

} // namespace orvia::books
