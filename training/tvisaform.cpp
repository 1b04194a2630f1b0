#include "training/tvisaform.h"

#include "common/soundcontainer.h"
#include "data/tclientmodule1.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/focusframe.h"
#include "training/adaptation.h"
#include "training/answercheck.h"
#include "training/displaysettings.h"
#include "training/recordings/soundnames.h"
#include "training/runnerbar.h"
#include "training/runnertexts.h"
#include "training/tinfodlgform.h"
#include "training/trainingsession.h"
#include "training/wordpanellook.h"
#include "training/wordvoice.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSlider>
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
    : QDialog(parent), m_module(module), m_session(session), m_deps(std::move(dependencies))
{
    setObjectName(QStringLiteral("TVisaForm"));
    setWindowTitle(QStringLiteral("Övningsnamn"));
    if (!m_deps.makeTimer)
        m_deps.makeTimer = [](QObject *parent) { return new PreciseRunnerTimer(parent); };
    if (!m_deps.askReady) {
        m_deps.askReady = [this](int words) {
            TInfoDlgForm ready(this);
            ready.setWordCount(words);
            if (m_deps.readAloud)
                ready.setReadAloud(m_deps.readAloud);
            return ready.exec() == QDialog::Accepted;
        };
    }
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
    m_edit->installEventFilter(this);
    m_skrivOrdet = new QLabel(m_area);
    m_skrivOrdet->setObjectName(QStringLiteral("SkrivOrdetLab"));
    m_rattFel = new QLabel(m_area);
    m_rattFel->setObjectName(QStringLiteral("RattFelLab"));
    m_rattFel->setAutoFillBackground(true);
    m_rattning = new QLabel(rt::correcting, m_area);
    m_rattning->setObjectName(QStringLiteral("LRattning"));

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("BottomBar"));
    const RunnerBarRows barRows = layOutRunnerBar(bar);
    QHBoxLayout *barLayout = barRows.info;
    QHBoxLayout *buttonRow = barRows.buttons;
    const auto label = [&](const char *name) {
        auto *l = new QLabel(bar);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    m_label1 = label("Label1");
    m_label5 = label("Label5");
    m_tidsval = label("LTidsval");
    m_tidstyr = label("LTidstyr");
    m_bokOvn = label("LBokOvn");
    for (QLabel *l : {m_label1, m_label5, m_tidsval, m_tidstyr, m_bokOvn})
        barLayout->addWidget(l);
    barLayout->addStretch();

    const SpeechControls speech = buildSpeechControls(bar);
    QWidget *speechBox = speech.box;
    m_rateBar = speech.rate;
    m_volumeBar = speech.volume;
    m_speechControls = {speechBox};
    barLayout->addWidget(speechBox);
    connect(m_rateBar, &QSlider::valueChanged, this, [this](int v) {
        if (speechOn() && m_deps.speech)
            m_deps.speech->setRate(v);
    });
    connect(m_volumeBar, &QSlider::valueChanged, this, [this](int v) {
        if (speechOn() && m_deps.speech)
            m_deps.speech->setVolume(v);
    });

    const auto button = [&](const QString &text, const char *name, void (TVisaForm::*handler)()) {
        auto *b = new QPushButton(text, bar);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, handler);
        buttonRow->addWidget(b);
        return b;
    };
    m_digi = button(rt::recording, "DigiBtn", &TVisaForm::DigiBtnClick);
    m_taOm = button(rt::retake, "TaOmBtn", &TVisaForm::TaOmBtnClick);
    m_dittSvar = button(QStringLiteral("Ditt svar"), "DittSvarBtn", &TVisaForm::DittSvarBtnClick);
    m_ratta = button(QStringLiteral("Rätta"), "RattaBtn", &TVisaForm::RattaBtnClick);
    m_nasta = button(rt::next, "NastaBtn", &TVisaForm::NastaBtnClick);
    m_avbryt = button(rt::cancel, "AvbrytBtn", &TVisaForm::AvbrytBtnClick);
    m_ratta->setDefault(true); // Enter checks the answer
    layout->addWidget(bar);

    m_timer1 = m_deps.makeTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_pauseTimer = m_deps.makeTimer(this);
    m_pauseTimer->setObjectName(QStringLiteral("Paustimer"));
    m_pauseTimer->setInterval(600);
    m_gapTimer = m_deps.makeTimer(this);
    m_gapTimer->setObjectName(QStringLiteral("MellanTimer"));
    connect(m_timer1, &RunnerTimer::timeout, this, &TVisaForm::Timer1Timer);
    connect(m_pauseTimer, &RunnerTimer::timeout, this, &TVisaForm::PaustimerTimer);
    connect(m_gapTimer, &RunnerTimer::timeout, this, &TVisaForm::MellanTimerTimer);

    for (const auto &[key, handler] :
         {std::pair{Qt::Key_F4, &TVisaForm::onF4}, std::pair{Qt::Key_F5, &TVisaForm::onF5},
          std::pair{Qt::Key_F6, &TVisaForm::onF6}}) {
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, handler);
    }
}

bool TVisaForm::speechOn() const
{
    return m_settings.speechSwitchedOn;
}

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

void TVisaForm::stopTimers()
{
    m_watch.cancel();
    m_timer1->stop();
    m_pauseTimer->stop();
    m_gapTimer->stop();
}

void TVisaForm::setUp()
{
    m_settings = RunnerSettings::read(m_module, m_session.currentProgram);
    // The whole screen, also where no window manager maximises for us.
    if (const QScreen *display = screen())
        setGeometry(display->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
    show();
    m_dittSvar->setEnabled(false);
    m_ratta->setEnabled(false);
    m_digi->setEnabled(false);
    m_taOm->setEnabled(false);
    m_nasta->setEnabled(true);
    for (QWidget *w : {static_cast<QWidget *>(m_rattFel), static_cast<QWidget *>(m_skrivOrdet),
                       static_cast<QWidget *>(m_rattning), static_cast<QWidget *>(m_punkt)})
        w->hide();

    // Colours and fonts of the program's display settings.
    Dataset *display = m_module.dataset(u"PlatBerIniCDS");
    const bool haveDisplay =
        display->isOpen() && display->locate(u"program", m_session.currentProgram);
    const WordPanelLook look = WordPanelLook::of(haveDisplay ? display : nullptr);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window,
                     look.background(colorOf(
                         haveDisplay ? display->value(u"backcolor") : QVariant(), Qt::white)));
    setPalette(palette);
    setAutoFillBackground(true);
    // High contrast frames the focus twice as thick.
    setProperty(ui::FocusFrame::kThickProperty, look.highContrast());
    // The answer box keeps the display colours, and a rim shows where to type on any of them.
    const QColor rim = palette.color(QPalette::Window).lightness() > 128 ? QColor(0x4a, 0x5a, 0x6a)
                                                                         : QColor(0xe0, 0xe8, 0xf0);
    m_edit->setStyleSheet(
        QStringLiteral("QLineEdit { border: %2px solid %1; border-radius: 4px; padding: 0 6px; }")
            .arg(rim.name())
            .arg(look.highContrast() ? 4 : 2));
    const QFont font1 = look.spaced(fontOf(
        haveDisplay ? display : nullptr, u"ofname", u"ofsize", u"ofstyle",
        QFont(m_deps.schoolFont.isEmpty() ? QStringLiteral("Verdana") : m_deps.schoolFont, 36)));
    const QFont font2 = look.spaced(
        fontOf(haveDisplay ? display : nullptr, u"efname", u"efsize", u"efstyle", font1));
    const QColor color1 =
        look.text(colorOf(haveDisplay ? display->value(u"ofcolor") : QVariant(), Qt::black));
    const QColor color2 =
        look.text(colorOf(haveDisplay ? display->value(u"efcolor") : QVariant(), color1));
    m_lineGap = look.lineGap(QFontMetrics(font1).height(), 10);
    for (int k = 1; k <= 8; ++k) {
        const bool odd = k % 2 == 1;
        m_parts[k - 1]->setFont(odd ? font1 : font2);
        m_parts[k - 1]->setStyleSheet(
            QStringLiteral("color: %1;").arg((odd ? color1 : color2).name()));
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

    Dataset *toDo = m_module.dataset(u"AttGoraCDS");
    const QString rubrik = toDo->text(u"rubrik");
    setWindowTitle(rt::captionPrefix + rubrik);
    m_bokOvn->setText(rt::exercise + rt::colon + rubrik);
    m_tidstyr->setText(rt::pressure(m_settings.pressFactor));
    m_tidsval->setText(rt::displayTimeText(m_settings.startTime));
    m_container = soundContainerOf(toDo->integer(u"anvid"));

    for (QWidget *w : m_speechControls)
        w->setVisible(speechOn());
    if (speechOn()) {
        Dataset *speech = m_module.dataset(u"LjudIniCDS");
        const QSignalBlocker rate(m_rateBar), volume(m_volumeBar);
        m_rateBar->setValue(speech->integer(u"ttshast"));
        m_volumeBar->setValue(speech->integer(u"ttsvolym"));
    }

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
    if (!m_session.correctionRun) {
        t.answered = 0;
        m_session.disturbedPresentations = 0;
        table->first();
    }
    m_displayTime = m_settings.startTime;
    m_timer1->setInterval(m_displayTime);
    const bool auditoryOnly = m_session.auditory && !m_session.visual;
    m_tidsval->setVisible(!auditoryOnly);
    m_tidstyr->setVisible(!auditoryOnly);

    if (!m_deps.askReady(m_rows.count())) {
        close();
        return;
    }
    // The student answers with the keyboard: the runner takes it back from the ready dialog.
    raise();
    activateWindow();
    table->first();
    presentWord();
}

void TVisaForm::presentWord()
{
    // A new presentation stops whatever the interrupted one had running.
    stopTimers();
    ++m_presentation;
    if (!m_session.retake) {
        for (const char16_t *f : {u"f4", u"f5", u"f6"})
            m_rows.set(f, 0);
    }
    m_soundFile = recordings::soundFileName(m_rows.value(u"helord").toString());
    m_session.recordingAvailable =
        m_deps.recordings && m_deps.recordings->recordingExists(m_container, m_soundFile);

    m_lastPart = 0;
    for (int k = 1; k <= 8; ++k) {
        const QString text = m_rows
                                 .value(k == 1 ? QStringView(u"od1_ratt")
                                               : QStringView(QStringLiteral("od%1").arg(k)))
                                 .toString();
        m_parts[k - 1]->setText(text);
        if (!text.isEmpty())
            m_lastPart = k;
    }
    placeParts();
    m_nextPart = 1;
    m_groupShown = false;
    m_gapTimer->setInterval(150);

    const int order = m_rows.displayOrder();
    if (order == 3 && !m_session.retake && !m_session.correctionRun)
        m_session.tally.clear(); // the test words are not counted
    if (order <= 2) {
        m_label1->setText(rt::testWord);
        m_label5->setText(QString::number(order) + rt::of + QStringLiteral("2"));
        if (m_session.auditory)
            m_nasta->setEnabled(false);
    } else {
        m_nasta->setEnabled(false);
        m_label1->setText(rt::wordNumber);
        m_label5->setText(QString::number(order - 2) + rt::of +
                          QString::number(m_rows.count() - 2));
    }
    hideParts();
    if (m_session.visual)
        m_punkt->show();
    m_area->setFocus();
    m_avbryt->setEnabled(false);
    m_keyPreview = false;
    m_pauseTimer->start();
}

void TVisaForm::speakWord()
{
    if (m_deps.speech && m_deps.speech->recordingsFirst() && m_session.recordingAvailable &&
        m_deps.recordings) {
        try {
            m_deps.recordings->sayWordFromRecording(m_container, m_soundFile);
            return;
        } catch (const std::exception &error) {
            // The recording went missing after its check: say so, then the synthesis speaks.
            recordingFailed(error);
        }
    }
    if (m_deps.speech)
        m_deps.speech->speak(m_rows.value(u"helord").toString());
}

void TVisaForm::recordingFailed(const std::exception &error)
{
    m_session.recordingAvailable = false;
    m_digi->setEnabled(false);
    if (m_deps.dialogs)
        m_deps.dialogs->notify(rt::recordingFailed + QString::fromUtf8(error.what()),
                               ui::DialogIcon::Warning);
}

void TVisaForm::PaustimerTimer()
{
    m_pauseTimer->stop(); // fires once
    const int presentation = m_presentation;
    const auto interrupted = [&] { return presentation != m_presentation; };
    if (m_session.visual && !m_session.auditory) {
        m_punkt->hide();
        m_timer1->setInterval(m_displayTime);
        m_timer1->start();
    } else if (m_session.auditory && !m_session.visual) {
        speakWord();
        if (interrupted())
            return;
        goAnswerReady();
    } else {
        speakWord();
        if (interrupted())
            return;
        m_punkt->hide();
        m_timer1->setInterval(m_displayTime);
        m_timer1->start();
    }
}

void TVisaForm::Timer1Timer()
{
    const bool wasShown = m_groupShown;
    hideParts();
    if (wasShown) {
        if (m_watch.hidden())
            ++m_session.disturbedPresentations;
        Q_EMIT groupHidden();
    }
    if (m_lastPart < m_nextPart) {
        m_timer1->stop();
        goAnswerReady();
        return;
    }
    if (!m_groupShown) {
        const int first = m_nextPart;
        const int last = std::min(m_nextPart + m_session.partsPerStep - 1, m_lastPart);
        QStringList shown;
        for (int k = first; k <= last; ++k) {
            m_parts[k - 1]->show();
            shown << m_parts[k - 1]->text();
        }
        m_announcer.say(shown.join(QLatin1Char(' ')));
        m_nextPart += m_session.partsPerStep;
        m_groupShown = true;
        m_watch.shown(*m_timer1, m_timer1->interval());
        Q_EMIT groupShown(first, last);
    } else {
        m_gapTimer->start();
        m_timer1->stop();
    }
}

void TVisaForm::MellanTimerTimer()
{
    m_gapTimer->stop();
    m_timer1->start();
    m_groupShown = false;
    Timer1Timer();
}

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
    if (!m_ratta->isEnabled())
        return;
    m_nasta->setEnabled(true);
    m_avbryt->setEnabled(true);
    m_digi->setEnabled(false);
    m_taOm->setEnabled(false);
    m_dittSvar->setEnabled(false);

    const QString answer = normalizedAnswer(m_edit->text());
    m_edit->setText(answer);
    const QString word = m_rows.value(u"helord").toString();
    const bool right = answer == word;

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

    m_ratta->setEnabled(false);
    SessionTally &t = m_session.tally;
    t.f4 += m_rows.value(u"f4").toInt();
    t.f5 += m_rows.value(u"f5").toInt();
    t.f6 += m_rows.value(u"f6").toInt();
    ++t.answered;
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
    m_rows.set(u"vistid", m_session.visual ? m_displayTime : 0);
    if (m_settings.pressFactor > 0) {
        m_displayTime =
            adaptDisplayTime(m_session.history, outcome, m_rows.displayOrder(), m_displayTime,
                             {m_settings.pressFactor, m_settings.minTime, m_settings.maxTime});
        m_timer1->setInterval(m_displayTime);
        m_tidsval->setText(rt::displayTimeText(m_displayTime));
    }
    showVerdict(right);
    m_nasta->setFocus();
    m_announcer.say(right ? rt::rightSaid : rt::wrongSaid(word));
}

void TVisaForm::NastaBtnClick()
{
    if (m_session.correctionRun && m_edit->text() != m_rows.value(u"helord").toString())
        m_session.allCorrected = false;
    m_session.retake = false;
    m_edit->clear();
    m_rattFel->hide();
    m_skrivOrdet->hide();
    for (QPushButton *b : {m_digi, m_taOm, m_ratta, m_dittSvar, m_avbryt})
        b->setEnabled(false);
    Dataset *table = m_module.dataset(u"TraningTable");
    table->next();
    if (m_session.correctionRun) {
        nextWrongWord();
        return;
    }
    if (table->eof()) {
        close();
        return;
    }
    presentWord();
}

void TVisaForm::TaOmBtnClick()
{
    if (!m_taOm->isEnabled())
        return;
    m_ratta->setEnabled(false);
    m_rows.set(u"f5", m_rows.value(u"f5").toInt() + 1);
    m_rattFel->hide();
    m_skrivOrdet->hide();
    m_session.retake = true;
    presentWord();
}

void TVisaForm::DigiBtnClick()
{
    if (m_session.recordingAvailable && m_deps.recordings) {
        try {
            m_deps.recordings->playRecording(m_container, m_soundFile);
            m_rows.set(u"f4", m_rows.value(u"f4").toInt() + 1);
        } catch (const std::exception &error) {
            recordingFailed(error);
        }
    }
    m_edit->setFocus();
}

void TVisaForm::DittSvarBtnClick()
{
    m_rows.set(u"f6", m_rows.value(u"f6").toInt() + 1);
    if (m_deps.speech)
        m_deps.speech->speak(m_edit->text());
    m_edit->setFocus();
}

void TVisaForm::onF4()
{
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
    m_rows.set(u"f5", m_rows.value(u"f5").toInt() + 1);
    m_skrivOrdet->hide();
    m_session.retake = true;
    presentWord();
}

void TVisaForm::onF6()
{
    if (!m_keyPreview || !m_dittSvar->isEnabled())
        return;
    DittSvarBtnClick();
}

void TVisaForm::AvbrytBtnClick()
{
    if (m_session.correctionRun)
        m_session.allCorrected = false;
    m_session.recordingAvailable = false;
    close();
}

void TVisaForm::reject()
{
    // Escape is "Avbryt", and only while that button is enabled.
    if (m_avbryt->isEnabled())
        AvbrytBtnClick();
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
            return true;
        }
        if (speechOn())
            m_dittSvar->setEnabled(true);
    }
    return QDialog::eventFilter(watched, event);
}

void TVisaForm::closeEvent(QCloseEvent *event)
{
    stopTimers();
    ++m_presentation;
    if (m_session.correctionRun) {
        m_session.correctionRun = false;
    } else if (m_module.dataset(u"TraningTable")->recordCount() > 0 && m_rows.displayOrder() > 2 &&
               m_deps.dialogs) {
        const bool wantResult =
            m_deps.dialogs->askYesNo(rt::closingQuestion, ui::DialogIcon::Question);
        QWidget::closeEvent(event);
        if (wantResult && m_deps.showResult)
            m_deps.showResult();
        return;
    }
    // Not QDialog's: that would route the close box through reject(), which is "Avbryt".
    QWidget::closeEvent(event);
}

void TVisaForm::showEvent(QShowEvent *event)
{
    if (!m_priority && m_deps.raisePriority)
        m_priority = m_deps.raisePriority();
    QDialog::showEvent(event);
}

void TVisaForm::hideEvent(QHideEvent *event)
{
    m_priority.reset();
    QDialog::hideEvent(event);
}

void TVisaForm::startCorrectionRun()
{
    show();
    // Shown from the result window, which has the keyboard until the runner takes it.
    raise();
    activateWindow();
    m_rattning->show();
    m_edit->clear();
    m_rattFel->hide();
    m_skrivOrdet->hide();
    for (QPushButton *b : {m_digi, m_taOm, m_ratta, m_dittSvar})
        b->setEnabled(false);
    m_displayTime = m_settings.startTime;
    m_timer1->setInterval(m_displayTime);
    m_tidsval->setText(rt::displayTimeText(m_displayTime));
    m_module.dataset(u"TraningTable")->locate(u"visordning", 3);
    nextWrongWord();
}

void TVisaForm::nextWrongWord()
{
    Dataset *table = m_module.dataset(u"TraningTable");
    const int answered = m_session.tally.answered;
    while (!table->eof() &&
           m_rows.value(u"vkelevsvar").toString() == m_rows.value(u"helord").toString() &&
           m_rows.displayOrder() < answered + 3)
        table->next();
    if (!table->eof() &&
        m_rows.value(u"vkelevsvar").toString() != m_rows.value(u"helord").toString() &&
        m_rows.displayOrder() <= answered + 2) {
        presentWord();
        return;
    }
    // The correction run is over.
    stopTimers();
    hide();
    m_rattning->hide();
    m_session.correctionRun = false;
    if (m_deps.correctionRunEnded)
        m_deps.correctionRunEnded();
}

} // namespace orvia
