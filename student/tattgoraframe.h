#pragma once

#include "training/wordpanellook.h"

#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QToolButton;

namespace orvia {

class MessagesSeenMarker;

class ExerciseStart;
class TClientModule1;
class TVisaTidForm;
struct TrainingSession;
namespace dataset {
class DatasetTableModel;
}
namespace ui {
class DialogService;
class FontColourDialogs;
class StyledGrid;
} // namespace ui

// "Till träning": the student's to-do list, the messages with the teacher, and the settings
// a training session runs with. The settings controls edit the presentation settings row of
// the current program directly; fonts and background are held on the page until a start.
class TAttGoraFrame : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        TClientModule1 *module = nullptr;
        TrainingSession *session = nullptr;
        ExerciseStart *start = nullptr;
        ui::DialogService *dialogs = nullptr;
        ui::FontColourDialogs *fontDialogs = nullptr;
        std::function<void()> showSpeechSettings;
        std::function<void()> showExerciseViewer; // after the exercise has been loaded
        // The readability choice; default: ReadabilityDialog. Nothing when cancelled.
        std::function<std::optional<WordPanelLook>(const WordPanelLook &, QWidget *parent)>
            chooseLook;
        // Says a text with the program's speech; none: no "Läs upp".
        std::function<void(const QString &)> readAloud;
    };

    explicit TAttGoraFrame(Dependencies dependencies, QWidget *parent = nullptr);

    // A to-do row was chosen: its program's stored settings, or its defaults when a row is
    // missing, become the page's.
    void toDoProgramChosen(int program, bool settingsRowsExist);
    // The display settings row of the current program into the font samples and background.
    void loadDisplaySettings();
    // The page's fonts and background into the current program's display settings row.
    void copyDisplaySettings();

    // The handlers, public so tests run them as the buttons do.
    void StartaBtnClick();
    void SkickaBtnClick();
    void IniDefBtnClick();
    void Button1Click();
    void TextBtnClick();
    void RimeBtnClick();
    void BackBtnClick();
    void LasbarhetBtnClick();
    void LasUppBtnClick();
    const WordPanelLook &look() const { return m_look; }

    ui::StyledGrid *grid() const { return m_grid; }
    QPushButton *startButton() const { return m_start; }
    QLabel *font1Sample() const { return m_lText; }
    QLabel *font2Sample() const { return m_lRime; }
    QFrame *backPanel() const { return m_backPanel; }
    TVisaTidForm *timeTest() const { return m_timeTest; }

private:
    void build();
    QWidget *buildSettings();
    void onToDoOpened();
    void onToDoScrolled();
    void setListState(bool withRows);
    void setStartCaption();
    void presentationChanged();
    void showPresentationControls();
    void rebuildMessages();
    void showTeacherName();
    void setFont1(const QFont &font, const QColor &color);
    void setFont2(const QFont &font, const QColor &color);
    void setBackground(const QColor &color);
    void setLook(const WordPanelLook &look);

    Dependencies m_d;
    bool m_messagesFrozen = false;
    QColor m_color1;
    QColor m_color2;
    QColor m_background;
    WordPanelLook m_look;

    ui::StyledGrid *m_grid = nullptr;
    dataset::DatasetTableModel *m_model = nullptr;
    QLabel *m_teacher = nullptr;
    QListWidget *m_messages = nullptr;
    MessagesSeenMarker *m_seenMarker = nullptr;
    QPlainTextEdit *m_memo = nullptr;
    QToolButton *m_readAloud = nullptr;
    QToolButton *m_send = nullptr;
    QToolButton *m_restore = nullptr;
    QGroupBox *m_presGroup = nullptr;
    QButtonGroup *m_presButtons = nullptr;
    QPushButton *m_speechButton = nullptr;
    QCheckBox *m_shuffle = nullptr;
    QLabel *m_partsLabel = nullptr;
    QSpinBox *m_parts = nullptr;
    QGroupBox *m_timesGroup = nullptr;
    QSpinBox *m_startTime = nullptr;
    QSlider *m_press = nullptr;
    QLabel *m_pressValue = nullptr;
    QSpinBox *m_minTime = nullptr;
    QSpinBox *m_maxTime = nullptr;
    QPushButton *m_testTime = nullptr;
    QGroupBox *m_fontsGroup = nullptr;
    QFrame *m_backPanel = nullptr;
    QLabel *m_lText = nullptr;
    QLabel *m_lRime = nullptr;
    QPushButton *m_backButton = nullptr;
    QPushButton *m_textButton = nullptr;
    QPushButton *m_rimeButton = nullptr;
    QPushButton *m_lookButton = nullptr;
    QPushButton *m_start = nullptr;
    TVisaTidForm *m_timeTest = nullptr;
};

} // namespace orvia
