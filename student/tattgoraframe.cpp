/*
 * Ties the student's page to the module's datasets: signals from the datasets refresh the widgets,
 * and clicks go back to the datasets or to the exercise start object. Choosing a to-do row sets
 * the session's current program first, and the display settings and the visible controls then
 * follow from that program. The chosen colours and m_look are kept as members, while the fonts
 * live in the two sample labels; loadDisplaySettings and copyDisplaySettings carry them to and
 * from the dataset. The message list is redrawn whole by rebuildMessages, which SkickaBtnClick
 * holds back with m_messagesFrozen while it changes several rows.
 */
#include "student/tattgoraframe.h"

#include "common/programnames.h"
#include "data/tclientmodule1.h"
#include "platform/dataset/fieldbinding.h"
#include "platform/dataset/tablemodel.h"
#include "platform/ui/accessiblenames.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/storedfont.h"
#include "platform/ui/styledgrid.h"
#include "platform/ui/waitcursor.h"
#include "student/fontsample.h"
#include "student/messagelist.h"
#include "student/readabilitydialog.h"
#include "student/studenttexts.h"
#include "student/tvisatidform.h"
#include "training/displaysettings.h"
#include "training/exercisestart.h"
#include "training/presentationsettings.h"
#include "training/resultlogs/loglist.h"
#include "training/trainingsession.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvia {

using dataset::Dataset;
namespace t = texts::student;

namespace {

// Longest part of an exercise title, in characters, that goes into the start button's caption.
constexpr int kTitleLength = 35;

// The object name is set only when one is given, so purely decorative labels stay unnamed.
QLabel *label(const QString &text, QWidget *parent, const char *name = nullptr)
{
    auto *l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    return l;
}

// The button has no text, and the hint becomes just its tooltip. Callers therefore also pass the
// hint to ui::nameFor, so that the button has an accessible name.
QToolButton *imageButton(QWidget *parent, const char *name, QStyle::StandardPixmap picture,
                         const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(parent->style()->standardIcon(picture));
    b->setIconSize(QSize(24, 24));
    b->setToolTip(hint);
    b->setAutoRaise(true);
    return b;
}

} // namespace

// The order matters: build() must come before the connections and setListState, because the slots
// and setListState use the widgets without testing for null.
TAttGoraFrame::TAttGoraFrame(Dependencies d, QWidget *parent) : QWidget(parent), m_d(std::move(d))
{
    setObjectName(QStringLiteral("TAttGoraFrame"));
    // Fills in the standard dialog when the caller gave none, so LasbarhetBtnClick can call
    // chooseLook without testing it. The lambda reads the sample font and colours when it is
    // called, which is why it can be set up before build() has created m_lText.
    if (!m_d.chooseLook) {
        m_d.chooseLook = [this](const WordPanelLook &look,
                                QWidget *parent) -> std::optional<WordPanelLook> {
            ReadabilityDialog dialog(look, m_lText->font(), m_color1, m_background, parent);
            if (dialog.exec() != QDialog::Accepted)
                return std::nullopt;
            return dialog.look();
        };
    }
    build();

    Dataset *toDo = m_d.module->dataset(u"AttGoraCDS");
    connect(toDo, &Dataset::afterOpen, this, &TAttGoraFrame::onToDoOpened);
    connect(toDo, &Dataset::afterScroll, this, &TAttGoraFrame::onToDoScrolled);
    connect(toDo, &Dataset::afterClose, this, [this] { setListState(false); });
    connect(m_d.module, &TClientModule1::toDoProgramChosen, this,
            &TAttGoraFrame::toDoProgramChosen);

    Dataset *messages = m_d.module->dataset(u"ElevMeddCDS");
    // The thread is redrawn from scratch on every kind of change, so there is no item-by-item
    // updating to keep in step with the dataset.
    for (auto signal : {&Dataset::viewReset, &Dataset::afterOpen, &Dataset::afterClose})
        connect(messages, signal, this, &TAttGoraFrame::rebuildMessages);
    connect(messages, &Dataset::viewRowChanged, this, &TAttGoraFrame::rebuildMessages);
    connect(messages, &Dataset::viewRowInserted, this, &TAttGoraFrame::rebuildMessages);
    connect(messages, &Dataset::viewRowRemoved, this, &TAttGoraFrame::rebuildMessages);
    // Uses the dataset's row number directly as the list's, so the list must hold its items in the
    // dataset's order, one for each row. The range test covers moments when the dataset has moved
    // to a row the list does not show yet.
    connect(messages, &Dataset::currentChanged, this, [this](int row) {
        if (!m_messagesFrozen && row >= 0 && row < m_messages->count())
            m_messages->setCurrentRow(row);
    });
    Dataset *teacher = m_d.module->dataset(u"MinLarareCDS");
    for (auto signal : {&Dataset::viewReset, &Dataset::afterOpen, &Dataset::afterClose})
        connect(teacher, signal, this, &TAttGoraFrame::showTeacherName);

    // The page begins in its empty state until the to-do list reports that it has opened. The
    // caption is set afterwards because setListState(false) has just written the "nothing to
    // start" text, which would be premature before the list is loaded.
    setListState(false);
    m_start->setText(t::startTraining);
}

// Builds the left column from top to bottom and the settings beside it, in a width ratio of 3 to
// 2. The grid has to exist before the message list, which borrows its palette.
void TAttGoraFrame::build()
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(12);

    auto *left = new QVBoxLayout;
    auto *heading = label(t::chooseExercise, this, "Label1");
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    left->addWidget(heading);

    m_grid = new ui::StyledGrid(this);
    m_grid->setObjectName(QStringLiteral("AttGoraDBGrid"));
    // Column 0 has no field behind it; it is the label column that carries the row's order.
    // Columns 1 and 2 show program and rubrik, and the column numbers in the calls below depend on
    // this order.
    m_model = new dataset::DatasetTableModel(m_d.module->dataset(u"AttGoraCDS"),
                                             {{QString(), t::columnOrder},
                                              {QStringLiteral("program"), t::columnProgram},
                                              {QStringLiteral("rubrik"), t::columnTitle}},
                                             m_grid);
    m_grid->setModel(m_model);
    // Must follow setModel, since a Qt view gets a new selection model with each model it is
    // given; one fetched earlier would no longer be the view's.
    m_model->followSelection(m_grid->selectionModel());
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setLabelColumn(0);
    m_grid->setColumnStyle(0, true, Qt::AlignCenter);
    m_grid->setPictureColumn(1, resultlogs::programPictures(), QSize(20, 20),
                             programs::numberedEntries(QString()));
    m_grid->setRowTints(ui::StyledGrid::kBlueRow, ui::StyledGrid::kPaleRow, 2);
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setColumnWidth(0, 70);
    m_grid->setColumnWidth(1, 34);
    // Enter on a row starts it, as "Starta" does.
    m_grid->setEnterAction([this] {
        // The handler is called directly, past the button, so the button's disabled state has to
        // be tested here.
        if (m_start->isEnabled())
            StartaBtnClick();
    });
    // The exercise is loaded before the viewer is shown, as the viewer callback expects. Without a
    // viewer nothing is loaded either.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] {
        if (!m_d.showExerciseViewer)
            return;
        m_d.start->loadExercise();
        m_d.showExerciseViewer();
    });
    ui::nameFor(m_grid, t::chooseExercise);
    left->addWidget(m_grid, 3);

    auto *messageHeading = new QHBoxLayout;
    auto *messagesLabel = label(t::messagesHeading, this, "Label2");
    messagesLabel->setFont(bold);
    messageHeading->addWidget(messagesLabel);
    m_teacher = label(QString(), this, "DBText1");
    m_teacher->setFont(bold);
    messageHeading->addWidget(m_teacher, 1);
    m_readAloud = new QToolButton(this);
    m_readAloud->setObjectName(QStringLiteral("LasUppBtn"));
    m_readAloud->setText(t::readAloud);
    m_readAloud->setToolTip(t::readAloudHint);
    m_readAloud->setIcon(style()->standardIcon(QStyle::SP_MediaVolume));
    m_readAloud->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Without a speech callback the button is hidden altogether rather than shown disabled.
    m_readAloud->setVisible(bool(m_d.readAloud));
    connect(m_readAloud, &QToolButton::clicked, this, &TAttGoraFrame::LasUppBtnClick);
    messageHeading->addWidget(m_readAloud);
    left->addLayout(messageHeading);

    m_messages = new QListWidget(this);
    m_messages->setObjectName(QStringLiteral("MeddelListBox"));
    m_messages->setWordWrap(true);
    m_messages->setSpacing(2);
    m_messages->setSelectionMode(QAbstractItemView::SingleSelection);
    m_messages->setPalette(m_grid->palette()); // the same silver selection as the grid
    // The marker gets a function instead of an id, so the user is looked up when it is needed.
    // While the user dataset is closed the answer is an invalid QVariant.
    m_seenMarker = new MessagesSeenMarker(m_messages, m_d.module->dataset(u"ElevMeddCDS"), [this] {
        Dataset *me = m_d.module->dataset(u"MinaAnvUppgCDS");
        return me->isOpen() ? me->value(u"anvid") : QVariant();
    });
    ui::nameFor(m_messages, t::messagesName);
    left->addWidget(m_messages, 2);

    auto *write = new QHBoxLayout;
    m_memo = new QPlainTextEdit(this);
    // Tab moves on to the send button instead of putting a tab character in the message, which
    // keeps the page usable from the keyboard.
    m_memo->setTabChangesFocus(true);
    m_memo->setObjectName(QStringLiteral("MedTextMemo"));
    m_memo->setToolTip(t::newMessageHint);
    m_memo->setPlaceholderText(t::newMessageHint);
    m_memo->setFixedHeight(64);
    ui::nameFor(m_memo, t::newMessageHint);
    write->addWidget(m_memo, 1);
    m_send = imageButton(this, "SkickaBtn", QStyle::SP_ArrowForward, t::sendHint);
    ui::nameFor(m_send, t::sendHint);
    connect(m_send, &QToolButton::clicked, this, &TAttGoraFrame::SkickaBtnClick);
    write->addWidget(m_send, 0, Qt::AlignBottom);
    left->addLayout(write);

    layout->addLayout(left, 3);
    layout->addWidget(buildSettings(), 2);
}

// Creates the settings column and returns it for build() to place. The settings builder makes the
// controls tied to the presentation dataset and hands them back through the pointer arguments, so
// each member is valid only after its builder call.
QWidget *TAttGoraFrame::buildSettings()
{
    Dataset *presentation = m_d.module->dataset(u"OberPlatIniCDS");
    auto *box = new QGroupBox(t::settingsHeading, this);
    box->setObjectName(QStringLiteral("InstGroupBox"));
    auto *column = new QVBoxLayout(box);

    const PresentationSettingsBuilder settings(
        presentation, {t::shuffle, t::partsPerStep, t::startWith, t::testTime, t::pressQuestion},
        {"PresRadioG", "GroupBox5", 50, true});
    auto *top = new QHBoxLayout;
    m_presGroup = settings.presentation(box, &m_presButtons);
    // idClicked comes from clicks, not from code that checks a button, so code that switches
    // program must call showPresentationControls itself. The handler reads the choice from the
    // dataset and not from the button, so the click has to have been written there by then.
    connect(m_presButtons, &QButtonGroup::idClicked, this, &TAttGoraFrame::presentationChanged);
    top->addWidget(m_presGroup, 1);
    m_restore = imageButton(box, "IniDefBtn", QStyle::SP_BrowserReload, t::restoreHint);
    ui::nameFor(m_restore, t::restoreHint);
    connect(m_restore, &QToolButton::clicked, this, &TAttGoraFrame::IniDefBtnClick);
    top->addWidget(m_restore, 0, Qt::AlignTop);
    column->addLayout(top);

    m_speechButton = new QPushButton(t::speechSettings, box);
    m_speechButton->setObjectName(QStringLiteral("TalinstBtn"));
    connect(m_speechButton, &QPushButton::clicked, this, [this] {
        if (m_d.showSpeechSettings)
            m_d.showSpeechSettings();
    });
    column->addWidget(m_speechButton);

    m_shuffle = settings.shuffle(box);
    column->addWidget(m_shuffle);
    column->addWidget(settings.partsRow(box, &m_parts, &m_partsLabel));

    QGridLayout *times = nullptr;
    m_timesGroup = settings.times(box, &times);
    settings.displayTimeRow(m_timesGroup, times, 3, &m_startTime, &m_testTime);
    connect(m_testTime, &QPushButton::clicked, this, &TAttGoraFrame::Button1Click);
    QLabel *pressQuestion = nullptr;
    QHBoxLayout *pressRow = settings.pressRow(m_timesGroup, &pressQuestion, &m_press);
    times->addWidget(pressQuestion, 1, 0, 1, 4);
    m_pressValue = label(QStringLiteral("0"), m_timesGroup, "PressLabel");
    m_pressValue->setMinimumWidth(30);
    // valueChanged fires only when the value changes, so the label needs the "0" it was created
    // with as its starting text.
    connect(m_press, &QSlider::valueChanged, m_pressValue,
            [this](int v) { m_pressValue->setText(QString::number(v)); });
    pressRow->addWidget(m_pressValue);
    times->addLayout(pressRow, 2, 0, 1, 4);
    times->addWidget(settings.pressBetween(m_timesGroup), 3, 0, 1, 4);
    settings.pressBounds(m_timesGroup, &m_minTime, &m_maxTime);
    times->addWidget(m_minTime, 4, 0);
    times->addWidget(label(t::between, m_timesGroup), 4, 1, Qt::AlignCenter);
    times->addWidget(m_maxTime, 4, 2);
    column->addWidget(m_timesGroup);

    m_fontsGroup = new QGroupBox(t::fontsGroup, box);
    m_fontsGroup->setObjectName(QStringLiteral("GroupBox3"));
    auto *fonts = new QHBoxLayout(m_fontsGroup);
    m_backPanel = new QFrame(m_fontsGroup);
    m_backPanel->setObjectName(QStringLiteral("BackPanel"));
    m_backPanel->setFrameShape(QFrame::StyledPanel);
    // A child widget does not normally paint its own palette background; without this the colour
    // from setBackground would not show.
    m_backPanel->setAutoFillBackground(true);
    m_backPanel->setMinimumSize(200, 90);
    auto *samples = new QVBoxLayout(m_backPanel);
    m_lText = new FontSample(t::font1, m_backPanel);
    m_lText->setObjectName(QStringLiteral("LText"));
    m_lRime = new FontSample(t::font2, m_backPanel);
    m_lRime->setObjectName(QStringLiteral("LRime"));
    samples->addWidget(m_lText);
    samples->addWidget(m_lRime);
    fonts->addWidget(m_backPanel, 1);
    auto *fontButtons = new QVBoxLayout;
    m_backButton = new QPushButton(t::background, m_fontsGroup);
    m_backButton->setObjectName(QStringLiteral("BackBtn"));
    m_backButton->setToolTip(t::backgroundHint);
    m_textButton = new QPushButton(t::font1, m_fontsGroup);
    m_textButton->setObjectName(QStringLiteral("TextBtn"));
    m_textButton->setToolTip(t::font1Hint);
    m_rimeButton = new QPushButton(t::font2, m_fontsGroup);
    m_rimeButton->setObjectName(QStringLiteral("RimeBtn"));
    m_rimeButton->setToolTip(t::font2Hint);
    connect(m_backButton, &QPushButton::clicked, this, &TAttGoraFrame::BackBtnClick);
    connect(m_textButton, &QPushButton::clicked, this, &TAttGoraFrame::TextBtnClick);
    connect(m_rimeButton, &QPushButton::clicked, this, &TAttGoraFrame::RimeBtnClick);
    m_lookButton = new QPushButton(t::readabilityButton, m_fontsGroup);
    m_lookButton->setObjectName(QStringLiteral("LasbarhetBtn"));
    m_lookButton->setToolTip(t::readabilityHint);
    connect(m_lookButton, &QPushButton::clicked, this, &TAttGoraFrame::LasbarhetBtnClick);
    for (QPushButton *b : {m_backButton, m_textButton, m_rimeButton, m_lookButton})
        fontButtons->addWidget(b);
    fontButtons->addStretch();
    fonts->addLayout(fontButtons);
    column->addWidget(m_fontsGroup);
    column->addStretch();

    m_start = new QPushButton(t::startTraining, box);
    m_start->setObjectName(QStringLiteral("StartaBtn"));
    m_start->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    m_start->setIconSize(QSize(24, 24));
    m_start->setMinimumHeight(44);
    QFont startFont = m_start->font();
    startFont.setBold(true);
    m_start->setFont(startFont);
    connect(m_start, &QPushButton::clicked, this, &TAttGoraFrame::StartaBtnClick);
    column->addWidget(m_start);

    // These calls need the samples and the panel created above. They give the page valid colours
    // and fonts, black on white in the page's own font, until a display settings row is loaded.
    setBackground(Qt::white);
    setFont1(font(), Qt::black);
    setFont2(font(), Qt::black);
    // Created once and reused for each test of the display time; Button1Click only asks it to
    // show.
    m_timeTest = new TVisaTidForm(this);
    return box;
}

void TAttGoraFrame::onToDoOpened()
{
    setListState(!m_d.module->dataset(u"AttGoraCDS")->isEmpty());
}

// Start, presentation, restore and the grid stay visible but disabled when the list is empty,
// while the remaining settings are hidden. With rows all five of those are shown, whatever the
// program; showPresentationControls then hides the ones that do not apply.
void TAttGoraFrame::setListState(bool withRows)
{
    if (withRows)
        setStartCaption();
    else
        m_start->setText(t::nothingToStart);
    for (QWidget *w : {static_cast<QWidget *>(m_start), static_cast<QWidget *>(m_presGroup),
                       static_cast<QWidget *>(m_restore), static_cast<QWidget *>(m_grid)})
        w->setEnabled(withRows);
    for (QWidget *w : {static_cast<QWidget *>(m_fontsGroup), static_cast<QWidget *>(m_timesGroup),
                       static_cast<QWidget *>(m_shuffle), static_cast<QWidget *>(m_partsLabel),
                       static_cast<QWidget *>(m_parts)})
        w->setVisible(withRows);
    m_grid->viewport()->update(); // the row numbers
}

void TAttGoraFrame::setStartCaption()
{
    Dataset *toDo = m_d.module->dataset(u"AttGoraCDS");
    // A title of 50 characters is cut to its first 35, while one of 20 is used whole, since left()
    // returns the full string when it is shorter.
    m_start->setText(t::startPrefix + toDo->text(u"rubrik").left(kTitleLength) + t::startSuffix);
}

// Scroll signals that come while the list is not ready or has no rows are ignored, so they cannot
// overwrite the "nothing to start" caption or enable the buttons.
void TAttGoraFrame::onToDoScrolled()
{
    if (!m_d.module->toDoListReady() || m_d.module->dataset(u"AttGoraCDS")->isEmpty())
        return;
    setStartCaption();
    for (QWidget *w : {static_cast<QWidget *>(m_start), static_cast<QWidget *>(m_presGroup),
                       static_cast<QWidget *>(m_restore)})
        w->setEnabled(true);
}

void TAttGoraFrame::toDoProgramChosen(int program, bool settingsRowsExist)
{
    // Has to come first: loadDisplaySettings and showPresentationControls both take the program
    // from the session, and would otherwise work on the one chosen before.
    m_d.session->currentProgram = program;
    if (settingsRowsExist)
        loadDisplaySettings();
    else
        m_d.start->restoreMissingDefaults(program); // loads the display settings when done
    showPresentationControls();
}

// Moves the display dataset to the current program's row and copies it to the page. If the dataset
// is closed or has no such row, the fonts and colours stay as they are, but the controls are still
// shown or hidden to suit the program.
void TAttGoraFrame::loadDisplaySettings()
{
    Dataset *display = m_d.module->dataset(u"PlatBerIniCDS");
    const bool spelling = m_d.session->currentProgram == 1;
    if (display->isOpen() && display->locate(u"program", m_d.session->currentProgram)) {
        // Builds a font field by field on top of the one the sample has now. With a null family, a
        // size of 0 and a null style, the result keeps the base's family and size, and 0 is passed
        // as the style bits.
        const auto fontOf = [display](const char16_t *name, const char16_t *size,
                                      const char16_t *style, const QFont &base) {
            QFont f = base;
            if (!display->isNull(name))
                f.setFamily(display->text(name));
            if (!display->isNull(size) && display->integer(size) > 0)
                f.setPointSize(display->integer(size));
            ui::applyStyleBits(f, display->isNull(style) ? 0 : display->integer(style));
            return f;
        };
        // Must be set before the fonts and the background, because those setters use m_look for
        // spacing and contrast.
        m_look = WordPanelLook::of(display);
        setFont1(fontOf(u"ofname", u"ofsize", u"ofstyle", m_lText->font()),
                 ui::colorFromStored(display->value(u"ofcolor").toLongLong()));
        setBackground(ui::colorFromStored(display->value(u"backcolor").toLongLong()));
        // Only program 1 uses the second font. For other programs the ef fields are not read, and
        // the second sample and its button are hidden below.
        if (spelling)
            setFont2(fontOf(u"efname", u"efsize", u"efstyle", m_lRime->font()),
                     ui::colorFromStored(display->value(u"efcolor").toLongLong()));
    }
    for (QWidget *w : {static_cast<QWidget *>(m_rimeButton), static_cast<QWidget *>(m_lRime)})
        w->setVisible(spelling);
    showPresentationControls();
}

// The reverse of loadDisplaySettings. It does nothing when the current program has no display row,
// and it never adds one.
void TAttGoraFrame::copyDisplaySettings()
{
    Dataset *display = m_d.module->dataset(u"PlatBerIniCDS");
    if (!display->isOpen() || !display->locate(u"program", m_d.session->currentProgram))
        return;
    const QFont f1 = m_lText->font();
    display->edit();
    display->setText(u"ofname", f1.family());
    // The stored colour is the chosen one in m_color1, not the adjusted one the sample shows.
    // Storing the shown colour would put it through m_look a second time at the next load.
    display->setInteger(u"ofcolor", ui::storedColor(m_color1));
    display->setInteger(u"ofsize", f1.pointSize());
    display->setInteger(u"ofstyle", ui::styleBits(f1));
    display->setInteger(u"backcolor", ui::storedColor(m_background));
    m_look.store(display);
    // Mirrors the loading side: for other programs the ef fields keep whatever they held.
    if (m_d.session->currentProgram == 1) {
        const QFont f2 = m_lRime->font();
        display->setText(u"efname", f2.family());
        display->setInteger(u"efcolor", ui::storedColor(m_color2));
        display->setInteger(u"efsize", f2.pointSize());
        display->setInteger(u"efstyle", ui::styleBits(f2));
    }
    display->post();
}

void TAttGoraFrame::presentationChanged()
{
    showPresentationControls();
}

// Decides which settings fit the current program and way of presenting. For program 1 with pres 1,
// both the times and the parts are hidden; for program 1 with another value both are shown; for
// program 2 with such a value only the times are shown.
void TAttGoraFrame::showPresentationControls()
{
    Dataset *toDo = m_d.module->dataset(u"AttGoraCDS");
    if (!toDo->isOpen() || toDo->isEmpty())
        return; // the empty list keeps them hidden
    Dataset *presentation = m_d.module->dataset(u"OberPlatIniCDS");
    // The dataset may stand on no row or on another program's row, and its pres value must not
    // count then. In that case the page is treated as not auditory only, so the times are shown.
    const bool located = presentation->isOpen() && presentation->currentRow() >= 0 &&
                         presentation->integer(u"program") == m_d.session->currentProgram;
    const bool auditoryOnly = located && presentation->integer(u"pres") == 1;
    // Parts per step belong to spelling; a reading program never shows them.
    const bool parts = !auditoryOnly && m_d.session->currentProgram == 1;
    m_timesGroup->setVisible(!auditoryOnly);
    m_partsLabel->setVisible(parts);
    m_parts->setVisible(parts);
}

// m_color1 keeps the colour as chosen, and only the sample gets the one adapted by m_look. The
// font is read back from the sample later, by setLook for one, so spaced() is applied again to a
// font it has already spaced.
void TAttGoraFrame::setFont1(const QFont &font, const QColor &color)
{
    // The samples show the training as it will look: spacing and contrast included.
    m_lText->setFont(m_look.spaced(font));
    m_color1 = color;
    // With black that m_look leaves unchanged, this gives "color: #000000;".
    m_lText->setStyleSheet(QStringLiteral("color: %1;").arg(m_look.text(color).name()));
    m_lText->setText(t::font1Prefix + font.family());
}

void TAttGoraFrame::setFont2(const QFont &font, const QColor &color)
{
    m_lRime->setFont(m_look.spaced(font));
    m_color2 = color;
    m_lRime->setStyleSheet(QStringLiteral("color: %1;").arg(m_look.text(color).name()));
    m_lRime->setText(t::font2Prefix + font.family());
}

void TAttGoraFrame::setBackground(const QColor &color)
{
    m_background = color;
    // Changes a copy of the panel's palette so that its other colours are kept. As with the fonts,
    // m_background holds the chosen colour and the panel shows the adapted one.
    QPalette p = m_backPanel->palette();
    p.setColor(QPalette::Window, m_look.background(color));
    m_backPanel->setPalette(p);
}

// Stores the look first, then passes the page's own fonts and colours through the setters again so
// each is redrawn with it. Starting from the unadapted colours lets the user switch between looks
// without one building on another.
void TAttGoraFrame::setLook(const WordPanelLook &look)
{
    m_look = look;
    setFont1(m_lText->font(), m_color1);
    setFont2(m_lRime->font(), m_color2);
    setBackground(m_background);
}

// The current row is -1 when no message is selected; it is passed on as it is, and an empty text
// in return means there is nothing to say.
void TAttGoraFrame::LasUppBtnClick()
{
    const QString text =
        messageToReadAloud(*m_d.module->dataset(u"ElevMeddCDS"), m_messages->currentRow(),
                           m_d.module->dataset(u"MinaAnvUppgCDS")->isOpen()
                               ? m_d.module->dataset(u"MinaAnvUppgCDS")->value(u"anvid")
                               : QVariant());
    // Testing the button's state also stops a direct call to this handler while a reading is
    // running.
    if (text.isEmpty() || !m_d.readAloud || !m_readAloud->isEnabled())
        return;
    // One reading at a time: the speech waits for its voice with the page's events running.
    m_readAloud->setEnabled(false);
    m_d.readAloud(text);
    m_readAloud->setEnabled(true);
}

// A cancelled dialog returns nothing, and the page keeps its look.
void TAttGoraFrame::LasbarhetBtnClick()
{
    if (const auto chosen = m_d.chooseLook(m_look, this))
        setLook(*chosen);
}

// The dialog starts from the unadapted colour. The choice changes only the page; it reaches the
// dataset when copyDisplaySettings runs.
void TAttGoraFrame::TextBtnClick()
{
    if (const auto chosen = m_d.fontDialogs->chooseFont(m_lText->font(), m_color1, this))
        setFont1(chosen->first, chosen->second);
}

void TAttGoraFrame::RimeBtnClick()
{
    if (const auto chosen = m_d.fontDialogs->chooseFont(m_lRime->font(), m_color2, this))
        setFont2(chosen->first, chosen->second);
}

void TAttGoraFrame::BackBtnClick()
{
    if (const auto chosen = m_d.fontDialogs->chooseColour(m_background, this))
        setBackground(*chosen);
}

void TAttGoraFrame::Button1Click()
{
    Dataset *presentation = m_d.module->dataset(u"OberPlatIniCDS");
    if (!presentation->isOpen() || presentation->currentRow() < 0)
        return;
    const int ms = presentation->integer(u"vistid");
    // A stored time of 10 or less shows nothing; 11 is the smallest value that is shown.
    if (ms > 10)
        m_timeTest->showFor(ms);
}

void TAttGoraFrame::IniDefBtnClick()
{
    m_d.start->restoreDefaults(m_d.session->currentProgram);
}

void TAttGoraFrame::StartaBtnClick()
{
    Dataset *toDo = m_d.module->dataset(u"AttGoraCDS");
    // The handler is public and can be called while the button is disabled, so it checks the list
    // for itself.
    if (!toDo->isOpen() || toDo->isEmpty())
        return;
    m_d.start->start();
}

// Replaces the student's earlier messages with the new one in a single batch of updates. An empty
// text or a closed message list ends it before anything is touched.
void TAttGoraFrame::SkickaBtnClick()
{
    const QString text = m_memo->toPlainText();
    Dataset *messages = m_d.module->dataset(u"ElevMeddCDS");
    if (text.isEmpty() || !messages->isOpen())
        return;
    const QVariant me = m_d.module->dataset(u"MinaAnvUppgCDS")->value(u"anvid");
    ui::WaitCursor wait;
    // Each removal and insertion below could otherwise redraw the list halfway through, and a
    // change of current row could move its selection.
    m_messagesFrozen = true;
    messages->disableControls();
    int refused = 0;
    try {
        // The student's own earlier message makes way for the new one; the teacher's stay.
        const int from = messages->fieldIndex(u"frananv");
        const int key = messages->fieldIndex(u"meddid");
        QVariantList own;
        // The keys are collected before anything is removed, because removing a row shifts the
        // ones after it. With own messages in rows 1 and 3, removing row 1 moves the other to row
        // 2, but its key still finds it.
        for (int r = 0; r < messages->recordCount(); ++r) {
            if (messages->valueAt(r, from) == me)
                own.append(messages->valueAt(r, key));
        }
        for (const QVariant &k : own) {
            if (messages->locate(u"meddid", k))
                messages->remove();
        }
        messages->append();
        messages->setText(u"medtext", text);
        messages->setDateTime(u"skickatnar", QDateTime::currentDateTime());
        // The same id goes into both fields; the loop above finds the message by frananv the next
        // time the student sends one.
        messages->setValue(u"elevid", me);
        messages->setValue(u"frananv", me);
        messages->post();
        // Sends the removals and the new row together. The result is the number of refused
        // changes, so 0 means that all went through.
        refused = messages->applyUpdates(0);
    } catch (...) {
        // Nothing of a failed send stays pending, or closing the list would send it later.
        messages->cancelUpdates();
        // The signals released by enableControls arrive while the flag is still set and are
        // ignored; the list is then rebuilt once, by the explicit call.
        messages->enableControls();
        m_messagesFrozen = false;
        rebuildMessages();
        // The normal cursor must be back before the dialog opens, as wait would otherwise hold it
        // until the function ends.
        wait.restore();
        m_d.dialogs->notify(t::sendFailed, ui::DialogIcon::Warning);
        // The exception goes on to the caller after the user has been told.
        throw;
    }
    if (refused == 0) {
        // The text is cleared only after a successful send, so a refused message is still there to
        // be sent again.
        m_memo->clear();
        messages->refresh();
        messages->last();
    } else {
        // Drops the pending removals along with the new row, so the student's earlier message is
        // not lost to a refused send.
        messages->cancelUpdates();
    }
    messages->enableControls();
    m_messagesFrozen = false;
    rebuildMessages();
    if (refused != 0) {
        wait.restore();
        m_d.dialogs->notify(t::sendFailed, ui::DialogIcon::Warning);
    }
}

// A call made during a send is dropped, not queued, which is why SkickaBtnClick calls this itself
// once it has cleared the flag. With the user dataset closed the thread is drawn for an invalid
// id.
void TAttGoraFrame::rebuildMessages()
{
    if (m_messagesFrozen)
        return;
    Dataset *me = m_d.module->dataset(u"MinaAnvUppgCDS");
    showMessageThread(m_messages, *m_d.module->dataset(u"ElevMeddCDS"),
                      me->isOpen() ? me->value(u"anvid") : QVariant());
    // Comes after the list has been filled, since the marker is being told that the thread is now
    // on view.
    m_seenMarker->threadShown();
}

// Clears the name when the teacher dataset is closed or empty, so an earlier teacher's name does
// not linger beside the heading.
void TAttGoraFrame::showTeacherName()
{
    Dataset *teacher = m_d.module->dataset(u"MinLarareCDS");
    m_teacher->setText(teacher->isOpen() && !teacher->isEmpty() ? teacher->text(u"namn")
                                                                : QString());
}

} // namespace orvia
