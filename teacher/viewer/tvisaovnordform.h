#pragma once

#include "teacher/viewer/exercisereport.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace orvia {

class TClientModule1;
class RecordingPlayer;
namespace dataset {
class DatasetTableModel;
}
namespace ui {
class StyledGrid;
}

// "Visa övning": one exercise, read-only, with its words' sound and a printout.
class TVisaOvnOrdForm : public QDialog {
    Q_OBJECT
public:
    struct Dependencies {
        TClientModule1 *module = nullptr;
        RecordingPlayer *recordings = nullptr;
        std::function<void(const QString &text)> speak;
        std::function<bool()> synthesisOn;
        std::function<QString()> organisation; // as the start page shows it
        std::function<void(const report::Report &)> showReport;
    };

    explicit TVisaOvnOrdForm(Dependencies dependencies, QWidget *parent = nullptr);

    // Closes the window if it shows, loads the exercise and fills the window; the caller then
    // shows it, modally or not. False when the server gave no such exercise to this user (gone,
    // or another teacher's and not shared): there is nothing to show.
    bool load(int ovnid);

    // The handlers.
    void cellClicked(int row, int column);
    void PlayBtnClick();
    void PlayTTSBtnClick();
    void UtskriftBtnClick();

    // The printout's content as the window shows it.
    viewer::ExercisePrintout printout() const;
    ui::StyledGrid *grid() const { return m_grid; }
    QString windowColour() const;

protected:
    void done(int result) override;

private:
    void build();
    void fill();
    QString subjectName(int bokamneid) const;
    QString authorText() const;

    Dependencies m_d;
    ui::StyledGrid *m_grid = nullptr;
    dataset::DatasetTableModel *m_model = nullptr;
    QLabel *m_rubrik = nullptr;
    QLabel *m_niva = nullptr;
    QLabel *m_program = nullptr;
    QLabel *m_subject = nullptr;
    QLabel *m_author = nullptr;
    QLabel *m_emailCaption = nullptr;
    QLabel *m_email = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_word = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QList<QCheckBox *> m_stages;
    QPushButton *m_play = nullptr;
    QPushButton *m_speak = nullptr;
    QAction *m_menuPlay = nullptr;
    QAction *m_menuSpeak = nullptr;
    QString m_container;
};

} // namespace orvia
