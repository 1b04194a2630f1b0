#pragma once

#include <QListView>

namespace orvia::books {

// The book's exercises side by side like tabs, "Övn 1", "Övn 2", … Labels follow positions, so
// the strip holds only their count and makes a label when it is painted: a book of ten thousand
// exercises is shown as fast as one of ten.
class ExerciseStrip : public QListView {
    Q_OBJECT
public:
    explicit ExerciseStrip(QWidget *parent = nullptr);

    int exerciseCount() const;
    // Keeps the chosen exercise where it still exists.
    void setExerciseCount(int count);
    QString label(int index) const;
    int currentExercise() const;
    // Emits currentExerciseChanged when the choice changes, as a click does.
    void setCurrentExercise(int index);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void currentExerciseChanged(int index);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    class Labels;
    // Every label gets the width of the longest one.
    void fitLabels();

    Labels *m_labels;
};

} // namespace orvia::books
