/*
 * Shows one wrong answer with groups of check boxes for the kinds of error it contains, and stores
 * the ticks in the answer's row. The base class builds the window from lists of labels, titles and
 * field names, and the two forms at the end only supply those lists and the key field. Every write
 * goes through onPinned, which moves to the remembered answer, changes it and moves back. Closing
 * the window, also by clicking elsewhere, records whether anything was ticked.
 */
#include "training/tfelkatform.h"

#include "platform/dataset/dataset.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace orvia {

using dataset::Dataset;

namespace {

using Boxes = QList<QPair<QString, QString>>;

// Each pair is the text on the box and the answer field it sets. The list is built on first use
// and shared by both forms, so a change here shows up in both.
const Boxes &soundTrueBoxes()
{
    static const Boxes b{{QStringLiteral("Förväxling"), QStringLiteral("forvaxling")},
                         {QStringLiteral("Utelämning"), QStringLiteral("utelamning")},
                         {QStringLiteral("Tillägg"), QStringLiteral("tillagg")},
                         {QStringLiteral("Omkastning"), QStringLiteral("omkastning")}};
    return b;
}

const Boxes &doubleBoxes()
{
    static const Boxes b{{QStringLiteral("Dubbelteckning"), QStringLiteral("dubbelteckning")},
                         {QStringLiteral("M-regeln"), QStringLiteral("mregeln")},
                         {QStringLiteral("N-regeln"), QStringLiteral("nregeln")}};
    return b;
}

const Boxes &soundFalseBoxes()
{
    static const Boxes b{{QStringLiteral("Släktord"), QStringLiteral("slaktord")},
                         {QStringLiteral("tj/sj-ljudet"), QStringLiteral("tjsjljudet")},
                         {QStringLiteral("ng-ljudet"), QStringLiteral("ngljudet")},
                         {QStringLiteral("j-ljudet"), QStringLiteral("jljudet")},
                         {QStringLiteral("e/ä-ljudet"), QStringLiteral("eaeljudet")},
                         {QStringLiteral("o/å-ljudet"), QStringLiteral("oaaljudet")},
                         {QStringLiteral("x/c/s-ljudet"), QStringLiteral("xcsljudet")},
                         {QStringLiteral("rd/rt/rn-ljudet"), QStringLiteral("rdrtrnljudet")}};
    return b;
}

// The one box that both forms place last in their final group.
const QPair<QString, QString> otherErrors{QStringLiteral("Övriga fel"),
                                          QStringLiteral("ovrigafeltyper")};

const QString soundTrueTitle = QStringLiteral("Ljudenliga fel");
const QString doubleTitle = QStringLiteral("Dubbelteckning");
const QString otherTitle = QStringLiteral("Övrigt");
const QString rightAnswer = QStringLiteral("Rätt svar:");

} // namespace

// The key is read from the dataset's current row, so the dataset must stand on the answer to be
// categorised when the dialog is created.
CategoryDialog::CategoryDialog(Dataset &answers, const QString &keyField, const QString &caption,
                               const QList<Shown> &lines, const QList<Group> &groups,
                               QWidget *parent)
    : QDialog(parent, Qt::Tool), m_answers(answers), m_keyField(keyField),
      m_key(answers.value(keyField))
{
    setWindowTitle(caption);
    // Closing deletes the dialog, so it must be created with new, and callers must not use a plain
    // pointer to it after that.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    for (const Shown &s : lines) {
        auto *row = new QHBoxLayout;
        auto *label = new QLabel(s.label, this);
        label->setMinimumWidth(80);
        row->addWidget(label);
        auto *value = new QLineEdit(answers.text(s.field), this);
        // Value fields and check boxes carry their dataset field as object name; box() depends on
        // this for the check boxes.
        value->setObjectName(s.field);
        value->setReadOnly(true);
        if (s.red) {
            QPalette p = value->palette();
            p.setColor(QPalette::Text, Qt::red);
            value->setPalette(p);
        }
        row->addWidget(value, 1);
        layout->addLayout(row);
    }
    auto *side = new QHBoxLayout;
    for (const Group &g : groups) {
        auto *box = new QGroupBox(g.title, this);
        auto *column = new QVBoxLayout(box);
        for (const auto &[text, field] : g.boxes) {
            auto *check = new QCheckBox(text, box);
            check->setObjectName(field);
            // Set before the signal is connected, so showing the stored flags does not write them
            // back.
            check->setChecked(answers.boolean(field));
            // The field name is captured by copy, since the group lists need not live longer than
            // the constructor.
            connect(check, &QCheckBox::toggled, this,
                    [this, field](bool on) { onPinned([&] { m_answers.setBoolean(field, on); }); });
            column->addWidget(check);
            m_boxes.append(check);
        }
        column->addStretch();
        side->addWidget(box, 0, Qt::AlignTop);
    }
    layout->addLayout(side);
}

// Finds a check box by its dataset field; null when this form has no box for it.
QCheckBox *CategoryDialog::box(const QString &field) const
{
    for (QCheckBox *b : m_boxes) {
        if (b->objectName() == field)
            return b;
    }
    return nullptr;
}

// With key 7 pinned and the grid on 12, this locates 7, edits and posts it, then locates 12 again.
// If the current row is the pinned one, the second locate is skipped.
void CategoryDialog::onPinned(const std::function<void()> &change)
{
    if (!m_answers.isOpen())
        return;
    // An edit still open on the current row is posted before the cursor leaves it.
    if (m_answers.state() != Dataset::State::Browse)
        m_answers.post();
    // An empty dataset has no row to return to; the invalid value prevents the move back.
    const QVariant current = m_answers.isEmpty() ? QVariant() : m_answers.value(m_keyField);
    // If the pinned answer is no longer in the dataset, the change is dropped without a message.
    if (!m_answers.locate(m_keyField, m_key))
        return;
    m_answers.edit();
    change();
    m_answers.post();
    if (current.isValid() && current != m_key)
        m_answers.locate(m_keyField, current);
}

void CategoryDialog::closeEvent(QCloseEvent *event)
{
    // A window can get more than one close event, for instance when it loses activation while
    // closing. The flag lets only the first one write.
    if (!std::exchange(m_finished, true)) {
        bool any = false;
        for (QCheckBox *b : m_boxes)
            any = any || b->isChecked();
        // The value is 1 with at least one tick and 0 with none, so an answer that was opened but
        // not categorised ends up with 0.
        onPinned([&] { m_answers.setInteger(u"feltypid", any ? 1 : 0); });
    }
    QDialog::closeEvent(event);
}

// Qt defers the deletion on close, so the object still exists for the base call below. The
// visibility test keeps a deactivation caused by hiding from closing it again.
bool CategoryDialog::event(QEvent *event)
{
    // A click elsewhere ends the categorising of this answer.
    if (event->type() == QEvent::WindowDeactivate && isVisible())
        close();
    return QDialog::event(event);
}

// The third value in a line, true, shows the student's answer in red.
TFelKatForm::TFelKatForm(Dataset &answers, QWidget *parent)
    : CategoryDialog(answers, QStringLiteral("vksvarid"),
                     QStringLiteral("Kategorisera felstavade ord"),
                     {{rightAnswer, QStringLiteral("rattsvar")},
                      {QStringLiteral("Felstavat:"), QStringLiteral("elevsvar"), true}},
                     {{soundTrueTitle, soundTrueBoxes()},
                      {doubleTitle, doubleBoxes()},
                      {QStringLiteral("Ljudstridig stavn."), soundFalseBoxes()},
                      {otherTitle, {otherErrors}}},
                     parent)
{
    setObjectName(QStringLiteral("TFelKatForm"));
}

// Besides the spelling errors this form has a line for what was shown, and a longer last group for
// errors that belong to reading.
TZeFelKatForm::TZeFelKatForm(Dataset &answers, QWidget *parent)
    : CategoryDialog(answers, QStringLiteral("zesvarid"),
                     QStringLiteral("Kategorisera felaktiga svar"),
                     {{QStringLiteral("Visat:"), QStringLiteral("visat")},
                      {rightAnswer, QStringLiteral("rattsvar")},
                      {QStringLiteral("Fel svar:"), QStringLiteral("elevsvar"), true}},
                     {{soundTrueTitle, soundTrueBoxes()},
                      {doubleTitle, doubleBoxes()},
                      {QStringLiteral("Ljudstridiga fel"), soundFalseBoxes()},
                      {otherTitle,
                       {{QStringLiteral("Fel bokstav"), QStringLiteral("felbokstav")},
                        {QStringLiteral("Fel ord i fras"), QStringLiteral("felifras")},
                        {QStringLiteral("Fel ordförståelse"), QStringLiteral("ordforstaelse")},
                        {QStringLiteral("Fel nonsensord"), QStringLiteral("felnonsens")},
                        {QStringLiteral("Fel uträkning"), QStringLiteral("felutrakning")},
                        {QStringLiteral("Minnesfel"), QStringLiteral("minnesfel")},
                        otherErrors}}},
                     parent)
{
    setObjectName(QStringLiteral("TZeFelKatForm"));
}

} // namespace orvia
