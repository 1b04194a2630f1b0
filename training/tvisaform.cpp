/*
 * Runs the spelling exercise: it shows or plays a word, waits for the typed answer, judges it and
 * moves on. setUp() prepares the window and starts the first word; presentWord() loads the current
 * row and hands a list of phases to m_core, which ends in goAnswerReady(). From there
 * RattaBtnClick() judges, TaOmBtnClick() presents the same word again and NastaBtnClick() goes on.
 * Key counts gather on the table row and are added to the session tally when the answer is
 * checked. A correction run uses the same path but leaves the tally and the stored answers alone.
 */
#include "training/tvisaform.h"

#include "data/tclientmodule1.h"
#include "platform/ui/focusframe.h"
#include "training/answercheck.h"
#include "training/runnerbar.h"
#include "training/runnertexts.h"
#include "training/trainingdisplay.h"
#include "training/trainingsession.h"
#include "training/wordpanellook.h"
#include "training/wordvoice.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace orvia {

using dataset::Dataset;

namespace {

namespace rt = texts::runner;

void setVerdictStyle(QLabel *label, bool right)
{
    label->setStyleSheet(right ? QStringLiteral("background: lime; color: black;")
                               : QStringLiteral("background: red; color: white;"));
    label->setText(right ? QStringLiteral(" Rätt! ") : QStringLiteral(" Fel! "));
}

} // namespace

TVisaForm::TVisaForm(TClientModule1 &module, TrainingSession &session, Dependencies dependencies,
                     QWidget *parent)
    : RunnerWindow(module, session, std::move(dependencies), parent)
{
    setObjectName(QStringLiteral("TVisaForm"));
    setWindowTitle(QStringLiteral("Övningsnamn"));
    build();
}

void TVisaForm::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_area = new QWidget(this);
    m_area->setObjectName(QStringLiteral("PresentationArea"));
    // The keyboard rests on the words while they show, not on a slider the arrows would move.
    m_area->setFocusPolicy(Qt::StrongFocus);
    m_area->setProperty(ui::FocusFrame::kInsideProperty, true);
    m_area->setAccessibleName(rt::wordPanelName);
    layout->addWidget(m_area, 1);

    for (int k = 1; k <= 8; ++k) {
        auto *label = new QLabel(QStringLiteral("OD%1").arg(k), m_area);
        label->setObjectName(QStringLiteral("OD%1").arg(k));
        label->setTextFormat(Qt::PlainText); // a teacher's word is shown as typed
        m_parts[k - 1] = label;
    }
    m_punkt = new QLabel(QStringLiteral("*"), m_area);
    m_punkt->setObjectName(QStringLiteral("Punkt"));
    m_edit = new QLineEdit(m_area);
    m_edit->setObjectName(QStringLiteral("Edit1"));
    m_edit->setAccessibleName(rt::answerName);
    m_edit->setFrame(false);
    // The filter sees keys before the line edit does; Enter and the enabling of "Ditt svar" both
    // depend on it.
    m_edit->installEventFilter(this);
    m_skrivOrdet = new QLabel(m_area);
    m_skrivOrdet->setObjectName(QStringLiteral("SkrivOrdetLab"));
    m_rattFel = new QLabel(m_area);
    m_rattFel->setObjectName(QStringLiteral("RattFelLab"));
    m_rattFel->setAutoFillBackground(true);
    m_rattning = new QLabel(rt::correcting, m_area);
    m_rattning->setObjectName(QStringLiteral("LRattning"));

    RunnerBottomBar bar = buildBar(false);
    m_digi = bar.addButton(rt::recording, "DigiBtn", [this] { DigiBtnClick(); });
    m_taOm = bar.addButton(rt::retake, "TaOmBtn", [this] { TaOmBtnClick(); });
    m_dittSvar =
        bar.addButton(QStringLiteral("Ditt svar"), "DittSvarBtn", [this] { DittSvarBtnClick(); });
    m_ratta = bar.addButton(QStringLiteral("Rätta"), "RattaBtn", [this] { RattaBtnClick(); });
    m_nasta = bar.addButton(rt::next, "NastaBtn", [this] { NastaBtnClick(); });
    m_avbryt = bar.addButton(rt::cancel, "AvbrytBtn", [this] { AvbrytBtnClick(); });
    m_ratta->setDefault(true); // Enter checks the answer
    layout->addWidget(bar.widget);

    m_core.pauseTimer()->setInterval(600);

    // The window context lets the keys work whichever child has the focus. Each handler decides
    // for itself whether its action is open at that moment.
    for (const auto &[key, handler] :
         {std::pair{Qt::Key_F4, &TVisaForm::onF4}, std::pair{Qt::Key_F5, &TVisaForm::onF5},
          std::pair{Qt::Key_F6, &TVisaForm::onF6}}) {
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, handler);
    }
}

// The order matters, because the verdict and the prompt are placed from the answer box's new
// geometry. With an 800 by 600 area, a part height of 60 and a gap of 10, the box lies at 200, 270
// and is 590 wide and 80 high, and the verdict starts at y 359.
void TVisaForm::layOut()
{
    const int w = m_area->width();
    const int h = m_area->height();
    const int x0 = w / 4;
    const int y0 = h / 3;
    placeParts();
    m_punkt->adjustSize();
    m_punkt->move(x0 - 10, y0);
    const int partHeight = m_parts[0]->sizeHint().height();
    m_edit->setFont(m_parts[0]->font());
    // The lower limit keeps the box usable in a very narrow area: a width of 40 would give 20, so
    // 50 is used.
    m_edit->setGeometry(x0, y0 + partHeight + m_lineGap, std::max(50, w - x0 - 10),
                        partHeight + 20);
    m_rattFel->adjustSize();
    m_rattFel->move(x0, m_edit->geometry().bottom() + m_lineGap);
    m_skrivOrdet->adjustSize();
    m_skrivOrdet->move(w / 8, m_edit->y());
    m_rattning->adjustSize();
    m_rattning->move(x0, h / 6);
}

void TVisaForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    layOut();
}

void TVisaForm::placeParts()
{
    // Side by side from the left edge of the first, so together they spell the word where it
    // will be typed.
    const int y = m_area->height() / 3;
    int x = m_area->width() / 4;
    // Hidden parts are placed too, so a group shown later appears where it belongs in the word
    // rather than at the left edge.
    for (QLabel *p : m_parts) {
        p->adjustSize();
        p->move(x, y);
        x += p->width();
    }
}

void TVisaForm::hideParts()
{
    for (QLabel *p : m_parts)
        p->hide();
}

void TVisaForm::setUp()
{
    const TrainingDisplay display = beginTraining();
    m_dittSvar->setEnabled(false);
    m_ratta->setEnabled(false);
    m_digi->setEnabled(false);
    m_taOm->setEnabled(false);
    m_nasta->setEnabled(true);
    for (QWidget *w : {static_cast<QWidget *>(m_rattFel), static_cast<QWidget *>(m_skrivOrdet),
                       static_cast<QWidget *>(m_rattning), static_cast<QWidget *>(m_punkt)})
        w->hide();

    // Colours and fonts of the program's display settings.
    const WordPanelLook &look = display.look;
    const QPalette palette = this->palette();
    // The answer box keeps the display colours, and a rim shows where to type on any of them.
    const QColor rim = palette.color(QPalette::Window).lightness() > 128 ? QColor(0x4a, 0x5a, 0x6a)
                                                                         : QColor(0xe0, 0xe8, 0xf0);
    m_edit->setStyleSheet(
        QStringLiteral("QLineEdit { border: %2px solid %1; border-radius: 4px; padding: 0 6px; }")
            .arg(rim.name())
            .arg(look.highContrast() ? 4 : 2));
    const QFont &font1 = display.wordFont;
    const QColor &color1 = display.wordColour;
    // Must be set before layOut() runs further down, as must the fonts, since the positions there
    // are worked out from both.
    m_lineGap = look.lineGap(QFontMetrics(font1).height(), 10);
    for (int k = 1; k <= 8; ++k) {
        const bool odd = k % 2 == 1;
        m_parts[k - 1]->setFont(odd ? font1 : display.secondFont);
        m_parts[k - 1]->setStyleSheet(
            QStringLiteral("color: %1;").arg((odd ? color1 : display.secondColour).name()));
    }
    // In high contrast the typed answer reads as the shown word does.
    if (look.highContrast())
        m_edit->setStyleSheet(m_edit->styleSheet() +
                              QStringLiteral(" QLineEdit { color: %1; background: %2; }")
                                  .arg(color1.name(), palette.color(QPalette::Window).name()));
    m_punkt->setFont(font1);
    QFont verdictFont = font();
    verdictFont.setPointSize(14);
    for (QLabel *l : {m_rattFel, m_skrivOrdet, m_rattning})
        l->setFont(verdictFont);

    const bool auditoryOnly = m_session.auditory && !m_session.visual;
    fillRunnerInfo(m_info, this, m_module, m_core.settings(), auditoryOnly);

    layOut();
    hideParts();
    m_edit->clear();
    m_edit->hide();
    m_nasta->setEnabled(true);
    m_avbryt->setEnabled(false);
    m_taOm->setEnabled(false);
    m_dittSvar->setEnabled(false);
    m_digi->setEnabled(false);

    m_session.retake = false;
    SessionTally &t = m_session.tally;
    t.correct = t.wrong = t.f4 = t.f5 = t.f6 = 0;
    Dataset *table = m_module.dataset(u"TraningTable");
    // A correction run keeps the number answered, the count of disturbed presentations and the
    // table's position from the first run. The other counts above are cleared in both cases.
    if (!m_session.correctionRun) {
        t.answered = 0;
        m_session.disturbedPresentations = 0;
        table->first();
    }
    // If ready() returns false, the window stays set up with no word presented.
    if (ready())
        presentWord();
}

// Used both for a new word and for presenting the current one again; m_session.retake tells them
// apart. It only prepares the labels and buttons and then starts the phases, so the typed answer
// is handled later, by the button handlers.
void TVisaForm::presentWord()
{
    // A new presentation stops whatever the interrupted one had running.
    m_core.beginPresentation();
    // On a retake the row keeps its counts, because RattaBtnClick() adds the word's whole F4, F5
    // and F6 use to the tally in one go. Clearing them here would lose the earlier presses.
    if (!m_session.retake) {
        for (const char16_t *f : {u"f4", u"f5", u"f6"})
            m_rows.set(f, 0);
    }
    m_core.findRecording(m_rows.value(u"helord").toString());

    m_lastPart = 0;
    for (int k = 1; k <= 8; ++k) {
        // The first part has a field name of its own; the others are od2 to od8. The view points
        // into a temporary string that lives only to the end of this statement, so the lookup must
        // not be split from it.
        const QString text = m_rows
                                 .value(k == 1 ? QStringView(u"od1_ratt")
                                               : QStringView(QStringLiteral("od%1").arg(k)))
                                 .toString();
        // m_lastPart ends as the highest part with text, not the number of filled parts: with
        // parts 1, 2 and 4 filled it is 4.
        m_parts[k - 1]->setText(text);
        if (!text.isEmpty())
            m_lastPart = k;
    }
    // Comes after the texts are set, because each part's width decides where the next one starts.
    placeParts();
    m_core.gapTimer()->setInterval(150);

    const PresentationCore::Place place =
        m_core.placeOfWord(m_session.retake || m_session.correctionRun);
    m_info.heading->setText(place.heading);
    m_info.count->setText(place.count);
    // On a test word in a session without sound, "Nästa" is left as it was, so the word may be
    // skipped. Otherwise it is shut until the answer has been checked.
    if (!place.testWord || m_session.auditory)
        m_nasta->setEnabled(false);
    hideParts();
    // The mark stays up until the blank phase hides it. That phase exists only in visual sessions,
    // so showing the mark under any other condition would leave it on screen.
    if (m_session.visual)
        m_punkt->show();
    m_area->setFocus();
    m_avbryt->setEnabled(false);
    // Keeps F4, F5 and F6 without effect until goAnswerReady() turns them on again.
    m_keyPreview = false;
    m_core.run(phases());
}

// Builds the list afresh for each presentation, since it depends on m_lastPart and the session's
// mode. With five parts and two per step the groups are 1-2, 3-4 and 5, with a gap before the
// second and the third. Without visual presentation the opening is followed directly by the answer
// phase.
QList<PresentationCore::Phase> TVisaForm::phases()
{
    using Phase = PresentationCore::Phase;
    QList<Phase> phases = m_core.opening();
    if (m_session.visual) {
        // A display time with nothing on it, then the part groups with gaps between them.
        phases.append(Phase{Phase::Blank, [this] { m_punkt->hide(); }});
        // A step of 0 would never advance the loop below, so at least one part is shown at a time.
        const int step = std::max(1, m_session.partsPerStep);
        for (int first = 1; first <= m_lastPart; first += step) {
            if (first > 1)
                phases.append(Phase{Phase::Gap});
            const int last = std::min(first + step - 1, m_lastPart);
            // first and last are captured by value because the phase runs after this loop has
            // ended.
            phases.append(Phase{Phase::Target, [this, first, last] { showGroup(first, last); },
                                [this] {
                                    hideParts();
                                    Q_EMIT groupHidden();
                                }});
        }
    }
    phases.append(Phase{Phase::Answer, [this] { goAnswerReady(); }});
    return phases;
}

void TVisaForm::showGroup(int first, int last)
{
    QStringList shown;
    for (int k = first; k <= last; ++k) {
        m_parts[k - 1]->show();
        shown << m_parts[k - 1]->text();
    }
    m_announcer.say(shown.join(QLatin1Char(' ')));
    Q_EMIT groupShown(first, last);
}

// Opens the answer stage at the end of the phases. "Ditt svar" is not enabled here; the event
// filter does that once a key is pressed in the box.
void TVisaForm::goAnswerReady()
{
    m_taOm->setEnabled(true);
    m_ratta->setEnabled(true);
    if (m_session.recordingAvailable)
        m_digi->setEnabled(true);
    m_skrivOrdet->setText(rt::writeTheWord);
    m_skrivOrdet->adjustSize();
    m_skrivOrdet->show();
    m_edit->show();
    m_edit->setFocus();
    m_announcer.say(rt::writeTheWord);
    m_keyPreview = true;
    Q_EMIT answerReady();
}

// Borrows the first part's label for the whole word, so it appears in that part's font and colour
// just above the answer. The label must be resized for the longer text. presentWord() puts the
// part's own text back.
void TVisaForm::showWholeWord()
{
    QLabel *first = m_parts[0];
    first->setText(m_rows.value(u"helord").toString());
    first->adjustSize();
    first->move(m_area->width() / 4, first->y());
    first->show();
}

void TVisaForm::showVerdict(bool right)
{
    setVerdictStyle(m_rattFel, right);
    m_rattFel->adjustSize();
    m_rattFel->show();
}

void TVisaForm::RattaBtnClick()
{
    // The method is public and is also called for Enter, so the button's state is the guard:
    // disabled means there is no answer to check at this point.
    if (!m_ratta->isEnabled())
        return;
    m_nasta->setEnabled(true);
    m_avbryt->setEnabled(true);
    m_digi->setEnabled(false);
    m_taOm->setEnabled(false);
    m_dittSvar->setEnabled(false);

    const QString answer = normalizedAnswer(m_edit->text());
    // The normalized text goes back into the box, so "Nästa" later saves the same form that was
    // judged here.
    m_edit->setText(answer);
    const QString word = m_rows.value(u"helord").toString();
    const bool right = answer == word;

    // Correction only shows and says the verdict, then leaves early: no counts, no stored answer
    // and no adaptation. "Rätta" stays enabled, so the answer can be changed and checked again,
    // and after a wrong one the focus goes to "Ta om".
    if (m_session.correctionRun) {
        if (!right) {
            showWholeWord();
            showVerdict(false);
            m_taOm->setEnabled(true);
            m_taOm->setFocus();
        } else {
            showVerdict(true);
            m_nasta->setFocus();
        }
        m_announcer.say(right ? rt::rightSaid : rt::wrongSaid(word));
        return;
    }

    // Disabled before anything is counted, so a second Enter cannot add the same answer to the
    // tally twice.
    m_ratta->setEnabled(false);
    SessionTally &t = m_session.tally;
    t.f4 += m_rows.value(u"f4").toInt();
    t.f5 += m_rows.value(u"f5").toInt();
    t.f6 += m_rows.value(u"f6").toInt();
    ++t.answered;
    // The outcome passed to adapt() is 2 for a right answer without F5, 1 for a right answer after
    // F5 or for a near miss, and 0 for any other wrong answer. A near miss still counts as wrong
    // in the tally.
    int outcome = 0;
    if (!right) {
        showWholeWord();
        ++t.wrong;
        outcome = isNearMiss(answer, word) ? 1 : 0;
    } else {
        ++t.correct;
        outcome = m_rows.value(u"f5").toInt() == 0 ? 2 : 1;
    }
    m_rows.set(u"vkelevsvar", answer);
    // Stored before adapt() runs, so the row keeps the time this word was shown at and not an
    // adapted one. A word that was only heard gets 0.
    m_rows.set(u"vistid", m_session.visual ? m_core.displayTime() : 0);
    adapt(outcome);
    showVerdict(right);
    m_nasta->setFocus();
    m_announcer.say(right ? rt::rightSaid : rt::wrongSaid(word));
}

void TVisaForm::NastaBtnClick()
{
    // Must be saved before the box is cleared, because answerStillWrong() compares this copy with
    // the word.
    m_answerGoneOn = m_edit->text();
    m_edit->clear();
    m_rattFel->hide();
    m_skrivOrdet->hide();
    for (QPushButton *b : {m_digi, m_taOm, m_ratta, m_dittSvar, m_avbryt})
        b->setEnabled(false);
    m_core.goOn();
}

void TVisaForm::TaOmBtnClick()
{
    if (!m_taOm->isEnabled())
        return;
    // Shut until goAnswerReady() opens it again, so Enter cannot have the answer judged while the
    // word is being presented.
    m_ratta->setEnabled(false);
    m_core.countRetake();
    m_rattFel->hide();
    m_skrivOrdet->hide();
    presentWord();
}

void TVisaForm::DigiBtnClick()
{
    m_core.playRecording();
    m_edit->setFocus();
}

void TVisaForm::DittSvarBtnClick()
{
    // Counted on the row even when there is no speech object; the session total gets it when the
    // answer is checked.
    m_rows.set(u"f6", m_rows.value(u"f6").toInt() + 1);
    if (m_deps.speech)
        m_deps.speech->speak(m_edit->text());
    m_edit->setFocus();
}

void TVisaForm::onF4()
{
    // The button's state decides as well, and here it is enabled only when a recording is
    // available.
    if (!m_keyPreview || !m_digi->isEnabled())
        return;
    m_digi->setFocus();
    DigiBtnClick();
}

void TVisaForm::onF5()
{
    if (!m_keyPreview || !m_taOm->isEnabled())
        return;
    m_taOm->setFocus();
    // As "Ta om", but the verdict stays as it is.
    m_ratta->setEnabled(false);
    m_core.countRetake();
    m_skrivOrdet->hide();
    presentWord();
}

void TVisaForm::onF6()
{
    if (!m_keyPreview || !m_dittSvar->isEnabled())
        return;
    DittSvarBtnClick();
}

bool TVisaForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter in the answer checks it, in the correction run as in the first: by the button
        // itself, not by whichever button the dialog last took for its default.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (m_ratta->isEnabled())
                RattaBtnClick();
            // Enter is swallowed even when nothing can be checked. Passed on, it could reach the
            // dialog and press its default button.
            return true;
        }
        // Any key but Enter gets here, including those that type nothing. The event then continues
        // to the line edit, so typing works as usual.
        if (m_core.speechOn())
            m_dittSvar->setEnabled(true);
    }
    return QDialog::eventFilter(watched, event);
}

void TVisaForm::startCorrectionRun()
{
    beginCorrectionRun();
    m_edit->clear();
    m_rattFel->hide();
    m_skrivOrdet->hide();
    for (QPushButton *b : {m_digi, m_taOm, m_ratta, m_dittSvar})
        b->setEnabled(false);
    // visordning 3 is the first word after the two test words. The table must stand there before
    // nextWrongWord() is called.
    m_module.dataset(u"TraningTable")->locate(u"visordning", 3);
    nextWrongWord();
}

bool TVisaForm::answerStillWrong() const
{
    // The box is already empty when "Nästa" moves on, hence the saved copy. Going on without
    // typing leaves it empty, which counts as still wrong for a word that has text.
    return m_answerGoneOn != m_rows.value(u"helord").toString();
}

bool TVisaForm::answeredWrong() const
{
    // Judges by the answer stored in the first run. Correction never overwrites that field, so a
    // word corrected since then still reads as answered wrong here.
    return m_rows.value(u"vkelevsvar").toString() != m_rows.value(u"helord").toString();
}

} // namespace orvia
