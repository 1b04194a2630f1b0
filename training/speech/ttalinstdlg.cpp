/*
 * Builds the speech settings dialog, ties its controls to the settings row and sets the chosen
 * voice up in SpeechState. Speech is started from outside, by the check box or when the window is
 * activated; these paths list the voices, fill the combo box, pick a position and end in
 * applyVoice, which opens or closes the test button and the priority choice. A position in the
 * combo box is also a position in SpeechState's voice list, so the two must be filled and emptied
 * together. The user's changes stay pending until "Spara" applies them or "Avbryt" drops them.
 */
#include "training/speech/ttalinstdlg.h"

#include "platform/dataset/dataset.h"
#include "platform/dataset/fieldbinding.h"
#include "platform/ui/accessiblenames.h"
#include "training/speech/speechstate.h"
#include "training/speech/speechtexts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace orvia {

namespace t = texts::speech;

namespace {

QSlider *trackBar(const char *name, int min, int max, QWidget *parent)
{
    auto *bar = new QSlider(Qt::Horizontal, parent);
    bar->setObjectName(QString::fromLatin1(name));
    // The range is set before the constructor binds the slider to its field: a QSlider clamps what
    // it is given, and its default range of 0 to 99 would cut a value outside it.
    bar->setRange(min, max);
    bar->setTickPosition(QSlider::TicksBelow);
    // A tenth of the range but at least 1: a span of 20 pages by 2, while a span of 5 would come
    // out as 0 and is raised to 1.
    bar->setPageStep(std::max(1, (max - min) / 10));
    return bar;
}

} // namespace

TTalInstDlg::TTalInstDlg(Context context, QWidget *parent)
    : QDialog(parent), m_context(std::move(context))
{
    setObjectName(QStringLiteral("TTalInstDlg"));
    setWindowTitle(t::caption);
    dataset::Dataset *row = m_context.settings;

    // The binding switches its own container on and off with the row; the role and speech rules
    // switch the group box around it.
    m_priority = new QGroupBox(t::priority, this);
    m_priority->setObjectName(QStringLiteral("PrioRadioG"));
    auto *priorityItems = new QWidget(m_priority);
    auto *priorityLayout = new QHBoxLayout(priorityItems);
    priorityLayout->setContentsMargins(0, 0, 0, 0);
    m_priorityButtons = new QButtonGroup(this);
    int id = 0;
    // The order fixes the ids: synthesis gets 0 and recorded speech 1, the same 1 that
    // recordingsFirst looks for and applyVoice writes in ttsdigiprio.
    for (const QString &caption : {t::prioritySynthesis, t::priorityRecorded}) {
        auto *button = new QRadioButton(caption, priorityItems);
        button->setObjectName(QStringLiteral("PrioRadio%1").arg(id));
        m_priorityButtons->addButton(button, id++);
        priorityLayout->addWidget(button);
    }
    (new QVBoxLayout(m_priority))->addWidget(priorityItems);

    auto *synthesis = new QGroupBox(t::synthesisGroup, this);
    m_useSynt = new QCheckBox(t::useSynthesis, synthesis);
    m_useSynt->setObjectName(QStringLiteral("UseSyntCheck"));
    m_voices = new QComboBox(synthesis);
    m_voices->setObjectName(QStringLiteral("RostCombo"));
    m_voices->setEditable(false);
    // A long voice name does not widen the dialog; applyVoice puts the whole name in the tooltip.
    m_voices->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_rate = trackBar("HastighetBar", speech::SpeechEngine::minRate, speech::SpeechEngine::maxRate,
                      synthesis);
    m_volume = trackBar("VolymBar", 0, speech::SpeechEngine::maxVolume, synthesis);
    m_testText = new QLineEdit(synthesis);
    m_testText->setObjectName(QStringLiteral("TestEdit"));
    m_test = new QPushButton(t::test, synthesis);
    m_test->setObjectName(QStringLiteral("TestaBtn"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in the test text
    // would press one. All three buttons turn it off.
    m_test->setAutoDefault(false);
    m_test->setEnabled(false);
    ui::nameFor(m_voices, t::voice);
    ui::nameFor(m_rate, t::rate, t::rateMin + QLatin1Char(' ') + t::rateMax);
    ui::nameFor(m_volume, t::volume);

    auto *rateRow = new QHBoxLayout;
    rateRow->addWidget(new QLabel(t::rateMin, synthesis));
    rateRow->addWidget(m_rate, 1);
    rateRow->addWidget(new QLabel(t::rateMax, synthesis));
    auto *testRow = new QHBoxLayout;
    testRow->addWidget(m_testText, 1);
    testRow->addWidget(m_test);
    auto *form = new QFormLayout;
    form->addRow(t::voice, m_voices);
    form->addRow(t::rate, rateRow);
    form->addRow(t::volume, m_volume);
    auto *synthesisLayout = new QVBoxLayout(synthesis);
    synthesisLayout->addWidget(m_useSynt);
    synthesisLayout->addLayout(form);
    auto *testLabel = new QLabel(t::testText, synthesis);
    ui::labelFor(testLabel, m_testText);
    synthesisLayout->addWidget(testLabel);
    synthesisLayout->addLayout(testRow);

    m_save = new QPushButton(t::save, this);
    m_save->setObjectName(QStringLiteral("SparaBtn"));
    m_save->setAutoDefault(false);
    m_cancel = new QPushButton(t::cancel, this);
    m_cancel->setObjectName(QStringLiteral("AvbrytBtn"));
    m_cancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);

    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("StatusBar"));
    m_status->setSizeGripEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_priority);
    layout->addWidget(synthesis);
    layout->addLayout(buttons);
    layout->addWidget(m_status);

    dataset::bindRadioGroup(m_priorityButtons, priorityItems, row, QStringLiteral("ttsdigiprio"));
    dataset::bindCheckBox(m_useSynt, row, QStringLiteral("usesynt"), 1, 0);
    dataset::bindSlider(m_rate, row, QStringLiteral("ttshast"));
    dataset::bindSlider(m_volume, row, QStringLiteral("ttsvolym"));

    // clicked, not toggled: showing the row's value must not set the voice up again.
    connect(m_useSynt, &QCheckBox::clicked, this, &TTalInstDlg::useSyntCheckClick);
    // activated comes only from the user's choice, so the setCurrentIndex calls below set no voice
    // up by themselves; applyVoice must be run after them.
    connect(m_voices, &QComboBox::activated, this, [this] { applyVoice(); });
    // User moves only: a reverted row must not take the moved values back from the voice.
    connect(m_rate, &QAbstractSlider::actionTriggered, this, [this] {
        // actionTriggered is sent before value() has taken the move, so the new place is read from
        // sliderPosition().
        SpeechState &s = *m_context.speech;
        if (s.ready() && s.synthesisUsed())
            s.setRate(m_rate->sliderPosition());
    });
    connect(m_volume, &QAbstractSlider::actionTriggered, this,
            [this] { m_context.speech->setVolume(m_volume->sliderPosition()); });
    connect(m_test, &QPushButton::clicked, this, [this] {
        SpeechState &s = *m_context.speech;
        s.speak(m_testText->text());
        // A voice that never finished (no sound output) must not leave "sending" standing.
        if (!s.ready()) {
            m_status->showMessage(t::statusNoEnd);
            m_test->setEnabled(false);
        }
    });
    connect(m_save, &QPushButton::clicked, this, &TTalInstDlg::sparaBtnClick);
    connect(m_cancel, &QPushButton::clicked, this, &TTalInstDlg::avbrytBtnClick);
    // SpeechState is shared, so these two messages also follow texts spoken from outside the
    // dialog.
    connect(m_context.speech, &SpeechState::streamStarted, this,
            [this] { m_status->showMessage(t::statusSending); });
    connect(m_context.speech, &SpeechState::streamEnded, this,
            [this] { m_status->showMessage(t::statusDone); });
}

bool TTalInstDlg::event(QEvent *event)
{
    const bool handled = QDialog::event(event);
    // An activation that arrives after the dialog was closed again changes nothing.
    if (event->type() == QEvent::WindowActivate && isVisible())
        formActivate();
    return handled;
}

void TTalInstDlg::formActivate()
{
    enablePriority(m_context.role && m_context.role() == 0);
    // The row must exist before the test below: synthesisUsed reads the current row and answers
    // false without one.
    ensureSettingsRow();
    // A row made just now, or one that arrived after the login's set-up, has had no voice yet:
    // a ticked box must not sit over an empty list.
    if (m_context.speech->synthesisUsed() && !m_context.speech->ready() && m_voices->count() == 0)
        startSpeech();
}

void TTalInstDlg::enablePriority(bool enabled)
{
    m_priority->setEnabled(enabled);
}

// Adds a row only to an open, empty dataset, so an existing row is left alone. Emptiness is tested
// again after the refresh, and only a row that is really there is opened for editing.
void TTalInstDlg::ensureSettingsRow()
{
    dataset::Dataset *row = m_context.settings;
    if (!row || !row->isOpen() || !row->isEmpty())
        return;
    row->append();
    row->setInteger(u"clientident", m_context.clientIdentifier ? m_context.clientIdentifier() : 0);
    row->post();
    row->applyUpdates(0);
    row->refresh();
    if (!row->isEmpty())
        row->edit();
}

void TTalInstDlg::fillVoiceList()
{
    m_voices->clear();
    for (const speech::Voice &voice : m_context.speech->voices())
        m_voices->addItem(voice.description);
    // Adding to an empty combo box makes its first item current. The selection is taken away so
    // that the caller decides which voice is chosen.
    m_voices->setCurrentIndex(-1);
}

void TTalInstDlg::startSpeech()
{
    SpeechState &s = *m_context.speech;
    if (!s.synthesisUsed())
        return;
    if (!s.soundOutput() || s.stalled()) {
        m_status->showMessage(QLatin1Char(' ') + s.availability());
        return;
    }
    s.enumerateVoices();
    setUpListedVoices();
}

// speechStarted does not come in every case: not when synthesis is off at the start or once the
// list arrives, and not when a newer listing overtakes this one. A caller must not depend on it to
// go on.
void TTalInstDlg::startSpeechInTheBackground()
{
    SpeechState &s = *m_context.speech;
    if (!s.synthesisUsed())
        return;
    if (!s.soundOutput() || s.stalled()) {
        // Nothing to wait for: what stands is already known.
        QTimer::singleShot(0, this, [this] { Q_EMIT speechStarted(false, QString()); });
        return;
    }
    s.enumerateVoicesThen([this] {
        SpeechState &s = *m_context.speech;
        if (!s.synthesisUsed())
            return; // switched off meanwhile
        setUpListedVoices();
        Q_EMIT speechStarted(s.ready(), s.ready() ? m_voices->currentText() : QString());
    });
}

// A stored position outside the list falls back to the first voice: with three voices 2 stays 2,
// while 5 becomes 0. An empty list keeps position -1, and applyVoice then treats speech as not
// ready.
void TTalInstDlg::setUpListedVoices()
{
    SpeechState &s = *m_context.speech;
    fillVoiceList();
    const int stored = s.setting("ttsvoice");
    if (m_voices->count() > 0)
        m_voices->setCurrentIndex(stored >= 0 && stored < m_voices->count() ? stored : 0);
    applyVoice();
}

void TTalInstDlg::useSyntCheckClick(bool checked)
{
    SpeechState &s = *m_context.speech;
    s.clearReady();
    m_voices->clear();
    s.clearVoices();
    m_status->clearMessage();
    m_test->setEnabled(false);
    if (checked) {
        s.enumerateVoices();
        fillVoiceList();
        // Unlike at start-up, a stored position outside the list selects nothing here, and
        // applyVoice finds no voice until the user picks one.
        const int stored = s.setting("ttsvoice");
        if (stored >= 0 && stored < m_voices->count())
            m_voices->setCurrentIndex(stored);
    }
    applyVoice();
}

void TTalInstDlg::selectVoice()
{
    SpeechState &s = *m_context.speech;
    const int index = m_voices->currentIndex();
    if (!s.synthesisUsed() || index < 0 || index >= s.voices().size())
        return;
    s.makeVoice(index);
    // Only a voice that can be heard is "OK"; otherwise what stands in its way, as everywhere.
    m_status->showMessage(s.ready() ? t::statusVoice(s.voices()[index].description)
                                    : QLatin1Char(' ') + s.availability());
}

// Clears the ready flag first, so that afterwards it tells whether selectVoice really got a voice
// made. Without one the test button is closed and the priority is locked to recorded speech.
void TTalInstDlg::applyVoice()
{
    SpeechState &s = *m_context.speech;
    s.clearReady();
    selectVoice();
    if (s.ready() && s.synthesisUsed()) {
        m_voices->setToolTip(s.voices()[m_voices->currentIndex()].description);
        m_test->setEnabled(true);
        if (m_context.role && m_context.role() == 0)
            enablePriority(true);
        return;
    }
    m_test->setEnabled(false);
    dataset::Dataset *row = m_context.settings;
    if (row && row->isOpen() && row->currentRow() >= 0) {
        // The forced priority is only written into the row being edited: sparaBtnClick posts it,
        // avbrytBtnClick takes it back.
        row->edit();
        row->setInteger(u"ttsdigiprio", 1);
    }
    enablePriority(false);
}

void TTalInstDlg::sparaBtnClick()
{
    dataset::Dataset *row = m_context.settings;
    if (row && row->isOpen() && row->currentRow() >= 0) {
        row->edit();
        // No selection is -1 and is stored as 0; a real position such as 2 is stored as it is.
        row->setInteger(u"ttsvoice", std::max(m_voices->currentIndex(), 0));
        row->post();
        if (row->changeCount() > 0)
            row->applyUpdates(0);
    }
    accept();
}

void TTalInstDlg::avbrytBtnClick()
{
    dataset::Dataset *row = m_context.settings;
    if (row && row->isOpen()) {
        // Two levels are undone in order: first the edit still open in the row, then the posted
        // changes not yet applied.
        if (row->state() == dataset::Dataset::State::Edit ||
            row->state() == dataset::Dataset::State::Insert)
            row->cancel();
        row->cancelUpdates();
    }
    // The base class is called by name because this class's own reject leads back here and would
    // never end.
    QDialog::reject();
}

void TTalInstDlg::reject()
{
    avbrytBtnClick();
}

} // namespace orvia
