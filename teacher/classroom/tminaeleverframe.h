#pragma once

#include <QWidget>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QToolButton;

namespace orvia {

class TClientModule1;
class TOverforElevForm;
class TVisaTidForm;
namespace speech {
class AlertSound;
}
namespace ui {
class DialogService;
class StyledGrid;
} // namespace ui

// "Mina elever": the teacher's students with their details, their training settings per
// program, removal and hand-over behind the lock code.
class TMinaEleverFrame : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        TClientModule1 *module = nullptr;
        ui::DialogService *dialogs = nullptr;
        speech::AlertSound *alert = nullptr;
        QString lockCode; // the setting; compared whole and case-sensitive, never shown
        // The training setup's student list changed (a student removed or handed over).
        std::function<void()> studentsChanged;
    };

    explicit TMinaEleverFrame(Dependencies dependencies, QWidget *parent = nullptr);

    // The handlers, public so tests run them as the buttons do.
    void NyElevBtnClick();
    void SparaCDSBtnClick();
    void TabortElevBtnClick();
    void OverforElevBtnClick();
    void IniDefBtnClick();
    void Button1Click();
    // The settings program by its entry: 0 "-", 1..6 the programs.
    void chooseSettingsProgram(int entry);

    TOverforElevForm *handOverForm() const { return m_handOver; }
    TVisaTidForm *timeTest() const { return m_timeTest; }
    int settingsProgram() const { return m_settingsProgram; }

private:
    void build();
    QWidget *buildDetails();
    QWidget *buildSettings();
    void lockChanged(const QString &text);
    void studentScrolled();
    void closeSettings();
    bool resetSettings();
    bool locateSettings();
    void settingsReady(bool ready);
    void showPresentationControls();
    void markName(bool wrong);
    void afterHandOver();

    Dependencies m_d;
    int m_settingsProgram = 0;
    QVariant m_settingsStudent;

    ui::StyledGrid *m_grid = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_department = nullptr;
    QLineEdit *m_birthYear = nullptr;
    QLineEdit *m_email = nullptr;
    QCheckBox *m_removeOnGood = nullptr;
    QPushButton *m_newStudent = nullptr;
    QPushButton *m_save = nullptr;
    QLineEdit *m_lock = nullptr;
    QPushButton *m_remove = nullptr;
    QPushButton *m_handOverButton = nullptr;

    QComboBox *m_program = nullptr;
    QToolButton *m_reset = nullptr;
    QWidget *m_settings = nullptr;
    QGroupBox *m_presGroup = nullptr;
    QButtonGroup *m_presButtons = nullptr;
    QCheckBox *m_shuffle = nullptr;
    QGroupBox *m_timesGroup = nullptr;
    QSpinBox *m_displayTime = nullptr;
    QSpinBox *m_minTime = nullptr;
    QSpinBox *m_maxTime = nullptr;
    QSlider *m_press = nullptr;
    QWidget *m_partsRow = nullptr;
    QLabel *m_partsLabel = nullptr;
    QSpinBox *m_parts = nullptr;
    QPushButton *m_testTime = nullptr;

    TOverforElevForm *m_handOver = nullptr;
    TVisaTidForm *m_timeTest = nullptr;
};

} // namespace orvia
