/*
 * Ties widgets to one field of a dataset's current row, in both directions. Dataset signals lead
 * to refresh(), which hands the field's value to the subclass's show(), while the widget's own
 * signal leads to write(), which puts the dataset into edit and stores the value. Both raise
 * m_updating while they work, so a widget signal caused by show() or a dataset signal caused by a
 * write is dropped instead of echoed. The bind functions at the end create the subclass that suits
 * each kind of widget.
 */
#include "platform/dataset/fieldbinding.h"

#include "common/error.h"

#include <QAbstractSlider>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>

namespace orvia::dataset {

// Nothing is shown from here, because show() is still pure virtual at this point; each subclass
// ends its own constructor with refresh() or fill(). The dataset is held by plain pointer and must
// outlive the control, whose signals can still reach write().
FieldBinding::FieldBinding(QWidget *control, Dataset *dataset, const QString &field)
    : QObject(control), m_control(control), m_dataset(dataset), m_field(field)
{
    for (auto signal : {&Dataset::viewReset, &Dataset::afterScroll})
        connect(dataset, signal, this, &FieldBinding::refresh);
    connect(dataset, &Dataset::currentChanged, this, &FieldBinding::refresh);
    connect(dataset, &Dataset::stateChanged, this, &FieldBinding::refresh);
    // Changes to other rows do not concern this control, so they cost no repaint.
    connect(dataset, &Dataset::viewRowChanged, this, [this](int row) {
        if (row == m_dataset->currentRow())
            refresh();
    });
}

void FieldBinding::refresh()
{
    // m_control turns null once the widget is destroyed. A refresh skipped because controls are
    // disabled is not remembered; the control catches up with the next dataset signal that gets
    // through.
    if (m_updating || !m_control || m_dataset->controlsDisabled())
        return;
    m_updating = true;
    const bool onRow =
        m_dataset->isOpen() && m_dataset->currentRow() >= 0 && m_dataset->hasField(m_field);
    m_control->setEnabled(onRow);
    // An invalid QVariant stands for "nothing to show", and each show() turns it into its own
    // blank state: empty text, no check mark, zero or no selection.
    show(onRow ? m_dataset->value(m_field) : QVariant());
    m_updating = false;
}

void FieldBinding::write(const QVariant &value)
{
    if (m_updating || !m_dataset->isOpen() || m_dataset->currentRow() < 0)
        return;
    // Keeps this binding deaf to dataset signals raised by its own edit, so the text is not set
    // again under the user's cursor. Other bindings on the same field have their own flag and do
    // refresh.
    m_updating = true;
    try {
        m_dataset->edit();
        m_dataset->setValue(m_field, value);
        m_lastError.clear();
    } catch (const Error &e) {
        m_lastError = e.message();
    }
    m_updating = false;
    // A refused value is replaced in the control by what the dataset still holds. This has to
    // follow the reset of m_updating, or refresh() would return at once.
    if (!m_lastError.isEmpty())
        refresh();
}

namespace {

class LineEditBinding : public FieldBinding {
public:
    LineEditBinding(QLineEdit *edit, Dataset *ds, const QString &field)
        : FieldBinding(edit, ds, field), m_edit(edit)
    {
        // textEdited is raised for typing only, not for setText(), so show() cannot trigger a
        // write here.
        connect(edit, &QLineEdit::textEdited, this, [this](const QString &t) { writeText(t); });
        refresh();
    }

protected:
    void show(const QVariant &) override
    {
        // Uses the dataset's text form of the field rather than the value passed in. The row test
        // is repeated because show() is also called when there is no row.
        const QString t = dataset()->currentRow() >= 0 && dataset()->isOpen()
                              ? dataset()->text(field())
                              : QString();
        // setText() moves the cursor to the end and drops the undo history, so equal text is left
        // alone.
        if (m_edit->text() != t)
            m_edit->setText(t);
    }

private:
    void writeText(const QString &t)
    {
        // Empty text in a number field means no value.
        write(t.isEmpty() && !dataset()->fields()[dataset()->fieldIndex(field())].isText()
                  ? QVariant()
                  : QVariant(t));
    }
    QLineEdit *m_edit;
};

// The two edit classes share these method names but no common base that declares them, hence a
// template.
template <typename Edit> class TextEditBinding : public FieldBinding {
public:
    TextEditBinding(Edit *edit, Dataset *ds, const QString &field)
        : FieldBinding(edit, ds, field), m_edit(edit)
    {
        connect(edit, &Edit::textChanged, this, [this] {
            // textChanged also fires for setPlainText(). write() would drop that call anyway;
            // testing here saves copying the whole text first.
            if (!updating())
                write(m_edit->toPlainText());
        });
        refresh();
    }

protected:
    void show(const QVariant &value) override
    {
        const QString t = value.toString();
        if (m_edit->toPlainText() != t)
            m_edit->setPlainText(t);
    }

private:
    Edit *m_edit;
};

class CheckBoxBinding : public FieldBinding {
public:
    CheckBoxBinding(QCheckBox *box, Dataset *ds, const QString &field, QVariant on, QVariant off)
        : FieldBinding(box, ds, field), m_box(box), m_on(std::move(on)), m_off(std::move(off))
    {
        // toggled fires for setChecked() too; write() ignores it then because refresh() has
        // m_updating set.
        connect(box, &QCheckBox::toggled, this,
                [this](bool checked) { write(checked ? m_on : m_off); });
        refresh();
    }

protected:
    void show(const QVariant &value) override
    {
        // Boolean values are compared as booleans, others by their text. With an on value of 1, a
        // stored 1 or "1" is checked; with an on value of true, a stored number 1 is not, since
        // "1" differs from "true".
        const bool checked = value.isValid() && (value.typeId() == QMetaType::Bool
                                                     ? value.toBool() == m_on.toBool()
                                                     : value.toString() == m_on.toString());
        m_box->setChecked(checked);
    }

private:
    QCheckBox *m_box;
    QVariant m_on;
    QVariant m_off;
};

template <typename Control> class IntegerBinding : public FieldBinding {
public:
    IntegerBinding(Control *control, Dataset *ds, const QString &field)
        : FieldBinding(control, ds, field), m_control(control)
    {
        connect(control, &Control::valueChanged, this, [this](int v) { write(v); });
        refresh();
    }

protected:
    // No value shows as 0, and the widget clamps to its range: 150 in a 0 to 99 spin box shows 99.
    // The field keeps 150 until the user changes the box, as the resulting valueChanged is ignored
    // by write().
    void show(const QVariant &value) override { m_control->setValue(value.toInt()); }

private:
    Control *m_control;
};

class RadioGroupBinding : public FieldBinding {
public:
    // A button group is not a widget, so the container is what gets enabled and disabled and what
    // owns the binding.
    RadioGroupBinding(QButtonGroup *group, QWidget *container, Dataset *ds, const QString &field)
        : FieldBinding(container, ds, field), m_group(group)
    {
        connect(group, &QButtonGroup::idClicked, this, [this](int id) { write(id); });
        refresh();
    }

protected:
    void show(const QVariant &value) override
    {
        QAbstractButton *button = value.isValid() ? m_group->button(value.toInt()) : nullptr;
        if (button) {
            button->setChecked(true);
        } else if (QAbstractButton *checked = m_group->checkedButton()) {
            // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted
            // for that one step and then restored.
            const bool exclusive = m_group->exclusive();
            m_group->setExclusive(false);
            checked->setChecked(false);
            m_group->setExclusive(exclusive);
        }
    }

private:
    QButtonGroup *m_group;
};

class LookupComboBinding : public FieldBinding {
public:
    LookupComboBinding(QComboBox *combo, Dataset *ds, const QString &field, Dataset *lookup,
                       QString keyField, QStringList shown)
        : FieldBinding(combo, ds, field), m_combo(combo), m_lookup(lookup),
          m_keyField(std::move(keyField)), m_shown(std::move(shown))
    {
        combo->setEditable(false);
        // activated reports user choices only, so refilling the list or setting the index in code
        // writes nothing.
        connect(combo, &QComboBox::activated, this, [this](int i) { write(m_combo->itemData(i)); });
        connect(lookup, &Dataset::viewReset, this, &LookupComboBinding::fill);
        connect(lookup, &Dataset::viewRowChanged, this, &LookupComboBinding::fill);
        fill();
    }

protected:
    void show(const QVariant &value) override
    {
        m_combo->setCurrentIndex(value.isValid() ? m_combo->findData(value) : -1);
    }

private:
    void fill()
    {
        // Clearing loses the selection; the refresh() at the end finds it again from the field's
        // value.
        m_combo->clear();
        if (m_lookup->isOpen()) {
            const int key = m_lookup->fieldIndex(m_keyField);
            QList<int> cols;
            for (const QString &f : m_shown)
                cols.append(m_lookup->fieldIndex(f));
            for (int r = 0; r < m_lookup->recordCount(); ++r) {
                QStringList parts;
                for (int c : cols)
                    parts.append(m_lookup->valueAt(r, c).toString());
                // The key travels as item data, which is what a user's choice writes and what
                // findData() searches. Shown values "12" and "Oslo" give the entry "12 Oslo".
                m_combo->addItem(parts.join(u' '), m_lookup->valueAt(r, key));
            }
        }
        refresh();
    }

    QComboBox *m_combo;
    Dataset *m_lookup;
    QString m_keyField;
    QStringList m_shown;
};

} // namespace

FieldBinding *bindLineEdit(QLineEdit *edit, Dataset *dataset, const QString &field)
{
    return new LineEditBinding(edit, dataset, field);
}

FieldBinding *bindTextEdit(QPlainTextEdit *edit, Dataset *dataset, const QString &field)
{
    return new TextEditBinding<QPlainTextEdit>(edit, dataset, field);
}

FieldBinding *bindTextEdit(QTextEdit *edit, Dataset *dataset, const QString &field)
{
    return new TextEditBinding<QTextEdit>(edit, dataset, field);
}

FieldBinding *bindCheckBox(QCheckBox *box, Dataset *dataset, const QString &field,
                           const QVariant &checkedValue, const QVariant &uncheckedValue)
{
    return new CheckBoxBinding(box, dataset, field, checkedValue, uncheckedValue);
}

FieldBinding *bindSpinBox(QSpinBox *spin, Dataset *dataset, const QString &field)
{
    return new IntegerBinding<QSpinBox>(spin, dataset, field);
}

// Any QAbstractSlider will do, since IntegerBinding needs only valueChanged and setValue() with an
// int.
FieldBinding *bindSlider(QAbstractSlider *slider, Dataset *dataset, const QString &field)
{
    return new IntegerBinding<QAbstractSlider>(slider, dataset, field);
}

FieldBinding *bindRadioGroup(QButtonGroup *group, QWidget *container, Dataset *dataset,
                             const QString &field)
{
    return new RadioGroupBinding(group, container, dataset, field);
}

FieldBinding *bindLookupCombo(QComboBox *combo, Dataset *dataset, const QString &field,
                              Dataset *lookup, const QString &keyField,
                              const QStringList &shownFields)
{
    return new LookupComboBinding(combo, dataset, field, lookup, keyField, shownFields);
}

} // namespace orvia::dataset
