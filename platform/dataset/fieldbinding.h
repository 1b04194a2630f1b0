#pragma once

#include "platform/dataset/dataset.h"

#include <QPointer>
#include <QVariant>

class QAbstractButton;
class QAbstractSlider;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTextEdit;
class QWidget;

namespace orvia::dataset {

// Ties one control to one field of a dataset's current row: the control shows the field, and
// a change by the user puts the dataset into edit and writes the field (post happens as usual,
// on a move or an explicit post). Controls are disabled while there is no current row. The
// binding is a child of the control and ends with it.
class FieldBinding : public QObject {
    Q_OBJECT
public:
    FieldBinding(QWidget *control, Dataset *dataset, const QString &field);

    Dataset *dataset() const { return m_dataset; }
    QString field() const { return m_field; }
    // Shows the current value again (done on every change of the dataset's view).
    void refresh();
    // The last write the dataset refused (a read-only field, a bad value); empty when none.
    QString lastError() const { return m_lastError; }

protected:
    virtual void show(const QVariant &value) = 0;
    void write(const QVariant &value);
    bool updating() const { return m_updating; }

private:
    QPointer<QWidget> m_control;
    Dataset *m_dataset;
    QString m_field;
    bool m_updating = false;
    QString m_lastError;
};

FieldBinding *bindLineEdit(QLineEdit *edit, Dataset *dataset, const QString &field);
FieldBinding *bindTextEdit(QPlainTextEdit *edit, Dataset *dataset, const QString &field);
FieldBinding *bindTextEdit(QTextEdit *edit, Dataset *dataset, const QString &field);
// Stores checkedValue / uncheckedValue (1/0 or true/false); other values show unchecked.
FieldBinding *bindCheckBox(QCheckBox *box, Dataset *dataset, const QString &field,
                           const QVariant &checkedValue = true,
                           const QVariant &uncheckedValue = false);
FieldBinding *bindSpinBox(QSpinBox *spin, Dataset *dataset, const QString &field);
// Track bars and other sliders.
FieldBinding *bindSlider(QAbstractSlider *slider, Dataset *dataset, const QString &field);
// Each button's id in the group is the value it stands for; no button is checked for a value
// without one.
FieldBinding *bindRadioGroup(QButtonGroup *group, QWidget *container, Dataset *dataset,
                             const QString &field);
// A pick list over the rows of `lookup`: shows `shownFields` (joined by a blank) and stores the
// row's `keyField` value in `field`. The list follows the lookup dataset's rows.
FieldBinding *bindLookupCombo(QComboBox *combo, Dataset *dataset, const QString &field,
                              Dataset *lookup, const QString &keyField,
                              const QStringList &shownFields);

} // namespace orvia::dataset
