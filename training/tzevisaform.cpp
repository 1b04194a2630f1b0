/*
 * Runs a reading exercise word by word. setUp reads the exercise's look and error codes, and
 * presentRow then prepares a row: it collects the alternatives, shuffles them into slots, places
 * the target and hands a list of timed phases to m_core. The last phase, showAlternatives, opens
 * the window for input and starts the decision clock. takeAnswer closes input, writes the result
 * into the row through m_rows, updates the session's tally and passes the outcome to adapt. A
 * correction run takes the same path but leaves the tally alone.
 */
#include "training/tzevisaform.h"

#include "data/tclientmodule1.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/focusframe.h"
#include "training/adaptation.h"
#include "training/errortypes.h"
#include "training/recordings/soundnames.h"
#include "training/runnerbar.h"
#include "training/runnertexts.h"
#include "training/trainingdisplay.h"
#include "training/trainingsession.h"
#include "training/wordvoice.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvia {

using dataset::Dataset;

namespace {

namespace rt = texts::runner;

const QString kShuffleFailed = QStringLiteral("Slumpningen misslyckades av okänd anledning. "
                                              "Kontrollera att övningen är korrekt utformad!");
constexpr int kPauseMs = 600;
constexpr int kGapMs = 600;
// Bounds the redraws for one alternative in shuffle. With five slots and one free, a uniform draw
// hits it one time in five, so only a generator that keeps repeating itself comes near this limit.
constexpr int kMaxDraws = 5000;
constexpr int kFixationOffset = 10;
constexpr qreal kSmallestPoints = 16;
constexpr qreal kTinyPoints = 6; // a target that does not fit even so is cut
constexpr int kWordProgram = 2;
constexpr int kDiagnosProgram = 3;
const QColor kLime(0x00, 0xFF, 0x00);

// Takes a field number from 1 to 5 without checking it. A larger kSlots would need more names
// here.
const char16_t *alternativeField(int field)
{
    static const char16_t *const names[] = {u"od1_ratt", u"od2", u"od3", u"od4", u"od5"};
    return names[field - 1];
}

} // namespace

TZeVisaForm::TZeVisaForm(TClientModule1 &module, TrainingSession &session,
                         Dependencies dependencies, QWidget *parent)
    : RunnerWindow(module, session, dependencies, parent), m_clock(dependencies.clock),
      m_draw(dependencies.random)
{
    setObjectName(QStringLiteral("TZeVisaForm"));
    // Has to run before the first now() and before the seed in presentRow, which both read it.
    m_monotonic.start();
    build();
}

void TZeVisaForm::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The stretch pushes the button bar to the bottom edge; layOutPanel relies on that when it
    // ends the word panel at the bar's height.
    layout->addStretch(1);

    // Placed by hand: the slots' positions are computed from the texts' widths.
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("WordPanel"));
    // The keyboard rests on the words while they show, not on a slider the arrows would move.
    m_panel->setFocusPolicy(Qt::StrongFocus);
    m_panel->setProperty(ui::FocusFrame::kInsideProperty, true);
    m_panel->setAccessibleName(rt::wordPanelName);
    const auto panelLabel = [this](const QString &name, const QString &text) {
        auto *l = new QLabel(text, m_panel);
        l->setObjectName(name);
        // Labels have no click signal, so their mouse presses are caught in eventFilter.
        l->installEventFilter(this);
        return l;
    };
    m_punkt = panelLabel(QStringLiteral("Punkt"), QStringLiteral("*"));
    m_visOrd = panelLabel(QStringLiteral("VisOrdLab"), {});
    for (int s = 1; s <= kSlots; ++s) {
        m_aOrd[s - 1] = panelLabel(QStringLiteral("AOrd%1").arg(s), {});
        m_aOrd[s - 1]->setAutoFillBackground(true); // a verdict colour shows as its background
    }
    for (int s = 1; s <= kSlots; ++s)
        m_lNr[s - 1] = panelLabel(QStringLiteral("LNr%1").arg(s), QStringLiteral("%1.").arg(s));

    m_rattning = new QLabel(rt::correcting, this);
    m_rattning->setObjectName(QStringLiteral("LRattning"));
    QFont small = m_rattning->font();
    small.setPointSize(12);
    m_rattning->setFont(small);
    // Lies outside the layout, at a fixed place above the word panel's area, and is hidden in
    // setUp.
    m_rattning->move(20, 20);

    RunnerBottomBar bar = buildBar(true);
    m_bar = bar.widget;
    m_digi = bar.addButton(rt::recording, "DigiBtn", [this] { DigiBtnClick(); });
    m_taOm = bar.addButton(rt::retake, "TaOmBtn", [this] { TaOmBtnClick(); });
    m_nasta = bar.addButton(rt::next, "NastaBtn", [this] { NastaBtnClick(); });
    m_avbryt = bar.addButton(rt::cancel, "AvbrytBtn", [this] { AvbrytBtnClick(); });
    layout->addWidget(m_bar);

    m_core.pauseTimer()->setInterval(kPauseMs);
    m_core.gapTimer()->setInterval(kGapMs);
}

qint64 TZeVisaForm::now() const
{
    return m_clock ? m_clock() : m_monotonic.elapsed();
}

// bounded(n) gives 0 to n-1, hence the added 1; the clamp holds a supplied generator to the same
// range. n must be at least 1, which the callers ensure by drawing only when there are
// alternatives.
int TZeVisaForm::draw(int n)
{
    const int drawn = m_draw ? m_draw(n) : int(m_random.bounded(n)) + 1;
    return std::clamp(drawn, 1, n);
}

// In program 2 the right answer is the target word itself, so helord must be filled before this is
// called. In the other programs it is the first alternative field.
QString TZeVisaForm::target() const
{
    // Cut like the alternatives, so a long correct answer can still be chosen.
    const QString full =
        m_rows.value(m_program == kWordProgram ? u"helord" : u"od1_ratt").toString();
    return full.left(kAlternativeLength);
}

void TZeVisaForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    layOutPanel();
}

// The panel fills the space from two fifths down to the bar. At height 1000 with a bar of 60 it
// starts at 400 and is 540 high. In a very low window the bar's top can lie above that start, and
// the height is then held at 0.
void TZeVisaForm::layOutPanel()
{
    const int top = height() * 2 / 5;
    const int bottom = height() - m_bar->sizeHint().height();
    m_panel->setGeometry(0, top, width(), std::max(0, bottom - top));
}

int TZeVisaForm::rowStep(int lineHeight) const
{
    return lineHeight + m_look.lineGap(lineHeight, lineHeight / 2);
}

// Sets the rows: target at the top, alternatives one step down, numbers two steps down. With a
// step of 60 that is 0, 60 and 120. placeTarget and layOutAlternatives later set x and width but
// reuse these y values, so this must run first, and after the panel has its training font.
void TZeVisaForm::placeLabels()
{
    layOutPanel();
    const int lineHeight = QFontMetrics(m_panel->font()).height();
    const int alternativesTop = rowStep(lineHeight);
    const int numbersTop = alternativesTop + rowStep(lineHeight);
    m_visOrd->setGeometry(m_visOrd->x(), 0, m_visOrd->width(), lineHeight);
    m_punkt->resize(QFontMetrics(m_panel->font()).horizontalAdvance(m_punkt->text()), lineHeight);
    for (int s = 0; s < kSlots; ++s) {
        m_aOrd[s]->setGeometry(m_aOrd[s]->x(), alternativesTop, m_aOrd[s]->width(), lineHeight);
        m_lNr[s]->setGeometry(m_lNr[s]->x(), numbersTop,
                              QFontMetrics(m_panel->font()).horizontalAdvance(m_lNr[s]->text()),
                              lineHeight);
    }
}

void TZeVisaForm::placeTarget(const QString &text)
{
    // Centred on two fifths of the panel with the fixation mark left of it. A target too wide
    // for that (a phrase, a long word) gets a smaller font until it fits, and below a readable
    // size it wraps, so that all of it is seen; a word that fits keeps the training font.
    const int centre = 2 * m_panel->width() / 5;
    // The widest text that can be centred without passing the fixation mark's space. In a panel
    // 1000 wide the centre is 400 and the room 780. A text 900 wide would start at -50; two
    // reductions by a tenth bring it to about 729, which starts at 36 and fits.
    const int room = std::max(1, 2 * (centre - kFixationOffset));
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    m_visOrd->setText(text);
    QFont font = m_panel->font();
    bool wrap = false;
    int width = 0;
    int height = 0;
    for (;;) {
        const QFontMetrics metrics(font);
        width = metrics.horizontalAdvance(text);
        height = metrics.height();
        if (centre - width / 2 >= kFixationOffset)
            break;
        // From here on each smaller size is also tried wrapped. Font and wrapping go on the label
        // before heightForWidth, which measures with them. The longest word must fit the width and
        // the lines the panel's height; if not, the font shrinks again until the tiny limit ends
        // the loop.
        if (font.pointSizeF() * 0.9 < kSmallestPoints) {
            // Wrapped: each word on the panel and every line above its bottom edge.
            int widest = 0;
            for (const QString &w : words)
                widest = std::max(widest, metrics.horizontalAdvance(w));
            m_visOrd->setFont(font);
            m_visOrd->setWordWrap(true);
            height = m_visOrd->heightForWidth(room);
            wrap = widest <= room && height <= std::max(m_panel->height(), metrics.height());
            if (wrap || font.pointSizeF() * 0.9 < kTinyPoints) {
                wrap = true;
                width = room;
                break;
            }
        }
        font.setPointSizeF(font.pointSizeF() * 0.9);
    }
    m_visOrd->setFont(font);
    // Set for each target, so wrapping from an earlier long phrase does not stay on for a short
    // word.
    m_visOrd->setWordWrap(wrap);
    // A wrapped target is as wide as the room, so in the example above it starts at 400 - 390 = 10
    // and the fixation mark stands at 0.
    m_visOrd->setGeometry(centre - width / 2, m_visOrd->y(), width, height);
    m_punkt->move(m_visOrd->x() - kFixationOffset, m_visOrd->y());
}

// Clears what the last word left behind: visible labels, verdict colours and taken slots. It must
// run before shuffle, which treats a slot holding 0 as free and would otherwise find them taken.
void TZeVisaForm::resetPanelLabels()
{
    for (QLabel *l : m_panel->findChildren<QLabel *>()) {
        l->setPalette(m_panel->palette());
        l->hide();
    }
    m_slotField.fill(0);
}

void TZeVisaForm::setUp()
{
    const TrainingDisplay display = beginTraining();
    m_digi->setEnabled(false);
    m_nasta->setEnabled(true);
    m_taOm->setEnabled(false);
    m_avbryt->setEnabled(true);
    m_rattning->hide();
    resetPanelLabels();

    // The training colours; the word panel's labels take over the window's.
    m_program = m_session.currentProgram;
    m_look = display.look;
    QPalette panelPalette = palette();
    panelPalette.setColor(QPalette::WindowText, display.wordColour);
    m_panel->setPalette(panelPalette);
    m_panel->setFont(display.wordFont);
    // Set on each: a style sheet above this window stops fonts from reaching the labels.
    for (QLabel *l : m_panel->findChildren<QLabel *>())
        l->setFont(m_panel->font());
    // Needed a second time because the labels get their palette as a copy from the panel, whose
    // training colours were not set at the first call.
    resetPanelLabels();

    Dataset *toDo = m_module.dataset(u"AttGoraCDS");
    for (int i = 0; i < 4; ++i)
        m_codes[i] = toDo->value(QStringLiteral("zefeltyp%1").arg(i + 1));
    fillRunnerInfo(m_info, this, m_module, m_core.settings(),
                   m_session.auditory && !m_session.visual);

    // Comes after the font is set, since the row positions are measured from it.
    placeLabels();
    m_session.retake = false;
    m_session.tally.clear();
    m_session.disturbedPresentations = 0;
    m_module.dataset(u"TraningTable")->first();
    // The tally is cleared and the table stands on its first row by now, so the first word starts
    // from zero. If ready() says no, nothing is presented.
    if (ready())
        presentRow();
}

// Gives each alternative a random free slot by drawing again when one is taken. With three
// alternatives and the draws 2, 2, 3, 1, the first goes to slot 2, the second to 3 after one
// redraw and the third to 1. Slots run from 1 to the number of alternatives, so no gap appears on
// screen. The slot of the right answer is noted in the row as zerattpos. An empty list succeeds at
// once.
bool TZeVisaForm::shuffle()
{
    const QString wanted = target();
    const int count = alternativesCount();
    for (int k = 1; k <= count; ++k) {
        int s = 0;
        for (int draws = 0;; ++draws) {
            if (draws == kMaxDraws)
                return false;
            s = draw(count);
            if (m_slotField[s - 1] == 0)
                break;
        }
        const Alternative &a = m_alternatives[k - 1];
        m_slotField[s - 1] = a.field;
        m_aOrd[s - 1]->setText(a.text);
        if (a.text == wanted)
            m_rows.set(u"zerattpos", s);
    }
    return true;
}

void TZeVisaForm::presentRow()
{
    // A new presentation stops whatever the one before had running.
    m_core.beginPresentation();
    m_answerGiven = false;
    // Number keys, F4, F5 and clicks on alternatives have no effect until showAlternatives turns
    // this on again.
    m_keyPreview = false;
    m_panel->setFocus();
    resetPanelLabels();
    m_digi->setEnabled(false);
    m_taOm->setEnabled(false);
    // A retake or a correction keeps the row's help counts and decision time, so that further time
    // is added to them; a fresh word starts at zero.
    const bool again = m_session.retake || m_session.correctionRun;
    if (!again) {
        m_rows.set(u"f4", 0);
        m_rows.set(u"f5", 0);
        m_rows.set(u"zebeslutstid", 0);
    }

    // Only the filled fields become alternatives, each remembering its field: an empty field
    // in the middle must not push a real alternative out.
    m_alternatives.clear();
    // If od3 is empty and the other four are filled, the list has four entries with the fields 1,
    // 2, 4 and 5. The field number is what later finds the error code.
    for (int field = 1; field <= kSlots; ++field) {
        const QString text =
            m_rows.value(alternativeField(field)).toString().left(kAlternativeLength);
        if (!text.isEmpty())
            m_alternatives.append({text, field});
    }
    // Must come before the draws below. A supplied generator is left to its own sequence.
    if (!m_draw)
        m_random.seed(quint32(QDateTime::currentMSecsSinceEpoch() ^ m_monotonic.nsecsElapsed()));
    // An empty target is filled in before shuffle, because target() reads it in program 2. There
    // one alternative is drawn as the word to find, but not on a repeat, so a retake asks for the
    // same word. Program 3 uses its right alternative.
    if (m_rows.value(u"helord").toString().isEmpty()) {
        if (m_program == kWordProgram && !again && !m_alternatives.isEmpty())
            m_rows.set(u"helord", m_alternatives[draw(alternativesCount()) - 1].text);
        else if (m_program == kDiagnosProgram)
            m_rows.set(u"helord", m_rows.value(u"od1_ratt"));
    }
    // On failure the presentation stops here: no phase is started, so no alternatives appear and
    // no answer is accepted.
    if (!shuffle()) {
        if (m_deps.dialogs)
            m_deps.dialogs->notify(kShuffleFailed, ui::DialogIcon::Information);
        return;
    }

    const QString helord = m_rows.value(u"helord").toString();
    m_core.findRecording(helord);

    placeTarget(helord);

    const PresentationCore::Place place = m_core.placeOfWord(again);
    m_info.heading->setText(place.heading);
    m_info.count->setText(place.count);
    // The next button is left as it was only for a test word in an exercise without sound.
    if (!place.testWord || m_session.auditory)
        m_nasta->setEnabled(false);
    if (m_session.visual) {
        m_punkt->show();
        Q_EMIT fixationShown();
    }
    m_avbryt->setEnabled(false);
    m_core.run(phases());
}

// Builds the sequence m_core runs through. A visual exercise gets the target, shown and hidden by
// the phase's two functions, and a gap after it; otherwise the alternatives follow the first gap
// directly.
QList<PresentationCore::Phase> TZeVisaForm::phases()
{
    using Phase = PresentationCore::Phase;
    QList<Phase> phases = m_core.opening();
    phases.append(Phase{Phase::Gap, [this] { m_punkt->hide(); }});
    if (m_session.visual) {
        phases.append(Phase{Phase::Target,
                            [this] {
                                m_visOrd->show();
                                m_announcer.say(m_visOrd->text());
                                Q_EMIT wordShown();
                            },
                            [this] {
                                m_visOrd->hide();
                                Q_EMIT wordHidden();
                            }});
        phases.append(Phase{Phase::Gap});
    }
    phases.append(Phase{Phase::Answer, [this] { showAlternatives(); }});
    return phases;
}

void TZeVisaForm::layOutAlternatives()
{
    const int count = alternativesCount();
    const int w = m_panel->width();
    // The free width is divided into gaps so that the row is centred. Two alternatives use 3+1+3 =
    // 7 gaps, three use 3+2+3 = 8, four use 2+3+2 = 7 and five use 2+4+2 = 8. With width 1000 and
    // four texts of 650 together, the gap is 50, the row starts at 100 and ends at 900.
    const int divisor = count % 2 == 0 ? 7 : 8;
    // Long alternatives (sentences explaining a word) would run into each other and off the
    // screen: they get a smaller font until they fit with at least a character's gap, and
    // below a readable size they wrap in slots of equal width.
    QFont font = m_panel->font();
    std::array<int, kSlots> widths{};
    bool fits = false;
    for (;;) {
        const QFontMetrics metrics(font);
        m_textWidth = 0;
        for (int s = 0; s < count; ++s) {
            widths[s] = metrics.horizontalAdvance(m_aOrd[s]->text());
            m_textWidth += widths[s];
        }
        fits = count <= 1 ? m_textWidth <= w
                          : (w - m_textWidth) / divisor >= metrics.averageCharWidth();
        if (fits || font.pointSizeF() * 0.9 < kSmallestPoints)
            break;
        font.setPointSizeF(font.pointSizeF() * 0.9);
    }
    int gap = 0;
    int left = 0;
    // Equal slots with a gap on either side of each. Width 1000, four alternatives and a gap of 10
    // give (1000 - 50) / 4 = 237 per slot.
    if (!fits) {
        gap = QFontMetrics(font).averageCharWidth();
        const int slotWidth = std::max(1, (w - (count + 1) * gap) / std::max(1, count));
        widths.fill(slotWidth);
        left = gap;
    } else if (count == 1) {
        left = w / 2 - widths[0] / 2;
    } else if (count > 1) {
        gap = (w - m_textWidth) / divisor;
        left = (count <= 3 ? 3 : 2) * gap;
    }
    int tallest = 0;
    for (int s = 0; s < count; ++s) {
        QLabel *a = m_aOrd[s];
        a->setFont(font);
        a->setWordWrap(!fits);
        // The label must already have its font and wrapping, since heightForWidth measures with
        // both.
        const int height = fits ? QFontMetrics(font).height() : a->heightForWidth(widths[s]);
        tallest = std::max(tallest, height);
        a->setGeometry(left, a->y(), widths[s], height);
        m_lNr[s]->move(left, m_lNr[s]->y());
        left += widths[s] + gap;
    }
    // Wrapped alternatives push their numbers down.
    const int lineHeight = QFontMetrics(m_panel->font()).height();
    // With a line height of 40 and a line gap of 20, numbers normally stand 60 below the
    // alternatives' top. If the tallest wrapped alternative is 120 high, they move to 140, all at
    // the same height.
    const int numbersTop =
        std::max(m_aOrd[0]->y() + rowStep(lineHeight),
                 m_aOrd[0]->y() + tallest + m_look.lineGap(lineHeight, lineHeight / 2));
    for (int s = 0; s < count; ++s)
        m_lNr[s]->move(m_lNr[s]->x(), fits ? m_aOrd[0]->y() + rowStep(lineHeight) : numbersTop);
}

void TZeVisaForm::showAlternatives()
{
    m_taOm->setEnabled(true);
    m_keyPreview = true;
    if (m_session.recordingAvailable)
        m_digi->setEnabled(true);
    layOutAlternatives();
    QStringList alternatives;
    for (int s = 0; s < alternativesCount(); ++s) {
        m_aOrd[s]->show();
        m_lNr[s]->show();
        alternatives << m_aOrd[s]->text();
    }
    if (m_alternatives.isEmpty()) {
        // Nothing to choose from: the student goes on to the next word.
        m_nasta->setEnabled(true);
        m_avbryt->setEnabled(true);
        m_nasta->setFocus();
    }
    m_announcer.say(rt::alternativesSaid(alternatives));
    // Taken after the layout, so the time spent fitting fonts does not count as the student's
    // decision time.
    m_decisionStart = now();
    Q_EMIT alternativesShown();
}

// Colours only this label's palette; resetPanelLabels takes the colours away before the next word.
void TZeVisaForm::paintVerdict(QLabel *label, bool right)
{
    QPalette p = label->palette();
    p.setColor(QPalette::Window, right ? kLime : QColor(Qt::red));
    p.setColor(QPalette::WindowText, right ? QColor(Qt::black) : QColor(Qt::white));
    label->setPalette(p);
}

void TZeVisaForm::takeAnswer(int slot)
{
    // Only the first valid choice counts. Keys can name a slot that holds nothing, such as 5 when
    // there are three alternatives, and are turned away here.
    if (!m_keyPreview || m_answerGiven || slot < 1 || slot > alternativesCount())
        return;
    m_answerGiven = true;
    // Adds to what TaOmBtnClick may have stored. A retake after 1500 ms and an answer 2300 ms into
    // the next try give 3800 ms, which the tally below takes as 38 tenths.
    m_rows.set(u"zebeslutstid",
               m_rows.value(u"zebeslutstid").toLongLong() + (now() - m_decisionStart));
    m_rows.set(u"zesvarpos", slot);
    m_nasta->setEnabled(true);
    m_avbryt->setEnabled(true);
    m_digi->setEnabled(false);
    m_taOm->setEnabled(false);

    const QString shown = m_visOrd->text();
    const QString right = target();
    const QString chosen = m_aOrd[slot - 1]->text();
    m_rows.set(u"zevisat", shown);
    m_rows.set(u"zerattsvar", right);
    m_rows.set(u"vkelevsvar", chosen);
    // Judged by text, not by slot, which is why the target is cut to the same length as the
    // alternatives.
    const bool isRight = chosen == right;
    QLabel *chosenLabel = m_aOrd[slot - 1];
    const int rightSlot = m_rows.value(u"zerattpos").toInt();
    if (!isRight && rightSlot >= 1 && rightSlot <= kSlots)
        paintVerdict(m_aOrd[rightSlot - 1], true);
    paintVerdict(chosenLabel, isRight);

    // A correction shows the verdict and leaves before the tally, error code and adapt, so the
    // counts of the training stay as they were. The row's answer has been replaced by now, and
    // answeredWrong reads it. After a wrong choice the focus goes to retake, after a right one to
    // next.
    if (m_session.correctionRun) {
        if (!isRight) {
            m_taOm->setEnabled(true);
            m_taOm->setFocus();
        } else {
            m_nasta->setFocus();
        }
        m_announcer.say(isRight ? rt::rightSaid : rt::wrongSaid(right));
        Q_EMIT answered(slot);
        return;
    }

    SessionTally &t = m_session.tally;
    // The row's help counts enter the tally once, at the answer, with those of its retakes
    // included.
    t.f4 += m_rows.value(u"f4").toInt();
    t.f5 += m_rows.value(u"f5").toInt();
    t.decisionTenths += int(roundHalfEven(m_rows.value(u"zebeslutstid").toLongLong(), 100));
    ++t.answered;
    // adapt gets 0 for a wrong answer, 1 for a right one with a non-zero f5 count and 2 for a
    // right one without.
    int outcome = 0;
    if (!isRight) {
        ++t.wrong;
        // The slot is translated back to its field first: if slot 2 holds field 4, the code is
        // that of od4. Where there is no code, feltypid is left as it was.
        if (const auto code =
                errortypes::codeOfAlternative(m_program, m_slotField[slot - 1], m_codes))
            m_rows.set(u"feltypid", *code);
    } else {
        ++t.correct;
        outcome = m_rows.value(u"f5").toInt() == 0 ? 2 : 1;
    }
    // The display time is read before adapt gets the outcome; a word that was not shown gets 0.
    m_rows.set(u"vistid", m_session.visual ? m_core.displayTime() : 0);
    adapt(outcome);
    m_nasta->setFocus();
    m_announcer.say(isRight ? rt::rightSaid : rt::wrongSaid(right));
    Q_EMIT answered(slot);
}

// Reads an alternative aloud without choosing it, and only while it is visible. A recording is
// preferred; if there is none, or playing it throws, the speech synthesis says the text.
void TZeVisaForm::rightClicked(int slot)
{
    if (slot < 1 || slot > alternativesCount() || !m_aOrd[slot - 1]->isVisible())
        return;
    const QString text = m_aOrd[slot - 1]->text();
    const QString file = recordings::soundFileName(text);
    if (m_deps.recordings && m_deps.recordings->recordingExists(m_core.soundContainer(), file)) {
        try {
            m_deps.recordings->playRecording(m_core.soundContainer(), file);
            return;
        } catch (const std::exception &) {
            // The synthesis says it instead.
        }
    }
    if (m_deps.speech)
        m_deps.speech->speak(text);
}

void TZeVisaForm::DigiBtnClick()
{
    m_core.playRecording();
}

void TZeVisaForm::onF4()
{
    // The key does not go through the button, so its enabled state has to be asked for here.
    if (!m_digi->isEnabled())
        return;
    m_digi->setFocus();
    m_core.playRecording();
}

void TZeVisaForm::TaOmBtnClick()
{
    if (!m_taOm->isEnabled())
        return;
    // Once answered, the decision was already counted.
    if (!m_answerGiven)
        m_rows.set(u"zebeslutstid",
                   m_rows.value(u"zebeslutstid").toLongLong() + (now() - m_decisionStart));
    m_taOm->setEnabled(false);
    // Comes before presentRow, which looks at m_session.retake to decide whether the row's counts
    // are kept.
    m_core.countRetake();
    presentRow();
}

void TZeVisaForm::onF5()
{
    if (!m_taOm->isEnabled())
        return;
    m_taOm->setFocus();
    m_taOm->setEnabled(false);
    m_core.countRetake();
    presentRow();
}

void TZeVisaForm::NastaBtnClick()
{
    // Disabled before m_core moves on, so that they cannot act on a word that is being left.
    for (QPushButton *b : {m_digi, m_taOm, m_avbryt})
        b->setEnabled(false);
    m_core.goOn();
}

// The digit keys follow each other in Qt's numbering, so Key_3 minus Key_0 is slot 3. Digits 1 to
// 5, F4 and F5 are accepted even while input is closed, which keeps them from reaching QDialog.
void TZeVisaForm::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key >= Qt::Key_1 && key <= Qt::Key_5) {
        if (m_keyPreview)
            takeAnswer(key - Qt::Key_0);
        event->accept();
        return;
    }
    if (key == Qt::Key_F4 || key == Qt::Key_F5) {
        if (m_keyPreview)
            key == Qt::Key_F4 ? onF4() : onF5();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// A left click on an alternative or its number chooses it; a right click speaks the alternative. A
// press on one of these labels ends here, also a right click on a number, which does nothing.
// Presses on the target or the fixation mark go on to QDialog.
bool TZeVisaForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        for (int s = 1; s <= kSlots; ++s) {
            const bool onAlternative = watched == m_aOrd[s - 1];
            if (!onAlternative && watched != m_lNr[s - 1])
                continue;
            if (mouse->button() == Qt::LeftButton)
                takeAnswer(s);
            else if (mouse->button() == Qt::RightButton && onAlternative)
                rightClicked(s);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TZeVisaForm::startCorrectionRun()
{
    beginCorrectionRun();
    m_digi->setEnabled(false);
    m_taOm->setEnabled(false);
    Dataset *table = m_module.dataset(u"TraningTable");
    // The run starts at the first row with visordning 3. If there is none, the table is moved past
    // its last row, so nextWrongWord starts with no row left to look at.
    if (!table->locate(u"visordning", 3)) {
        table->last(); // only test words: nothing to correct
        table->next();
    }
    nextWrongWord();
}

// Compares the texts stored by takeAnswer, so a row answered rightly in the correction run stops
// counting as wrong. A row where both are empty does not count either.
bool TZeVisaForm::answeredWrong() const
{
    return m_rows.value(u"vkelevsvar").toString() != m_rows.value(u"zerattsvar").toString();
}

} // namespace orvia
