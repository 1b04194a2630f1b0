#pragma once

#include <QDialog>
#include <QVariant>

class QCheckBox;

namespace orvia {

namespace dataset {
class Dataset;
}

// Marks the kind of error of one wrong answer of a saved result. The answer is pinned by its
// key when the dialog opens: clicks in the result grid that move the dataset's current row do
// not move what is being categorised. Every tick is written at once; closing sets `feltypid`.
// Closes when it loses the focus.
class CategoryDialog : public QDialog {
    Q_OBJECT
public:
    struct Group {
        QString title;
        QList<QPair<QString, QString>> boxes; // text, flag field
    };
    struct Shown {
        QString label;
        QString field;
        bool red = false;
    };

    CategoryDialog(dataset::Dataset &answers, const QString &keyField, const QString &caption,
                   const QList<Shown> &lines, const QList<Group> &groups, QWidget *parent);

    QVariant pinnedKey() const { return m_key; }
    QCheckBox *box(const QString &field) const;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    // Runs `change` on the pinned answer, leaving the dataset's current row where it was.
    void onPinned(const std::function<void()> &change);

    dataset::Dataset &m_answers;
    QString m_keyField;
    QVariant m_key;
    QList<QCheckBox *> m_boxes;
    bool m_finished = false;
};

// "Kategorisera felstavade ord": a misspelled word of a spelling result.
class TFelKatForm : public CategoryDialog {
    Q_OBJECT
public:
    TFelKatForm(dataset::Dataset &answers, QWidget *parent = nullptr);
};

// "Kategorisera felaktiga svar": a wrong answer of a reading result.
class TZeFelKatForm : public CategoryDialog {
    Q_OBJECT
public:
    TZeFelKatForm(dataset::Dataset &answers, QWidget *parent = nullptr);
};

} // namespace orvia
