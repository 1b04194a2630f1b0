#pragma once

#include "platform/report/report.h"
#include "training/resultlogs/errorcategories.h"

#include <QColor>
#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

namespace orvia {

class TClientModule1;
namespace dataset {
class Dataset;
class DatasetTableModel;
} // namespace dataset
namespace ui {
class StyledGrid;
}

namespace resultlogs {

// A field shown in a list and the header over it.
struct ListColumn {
    QString field;
    QString header;
    bool rightAligned = false;
};

// A list of single wrong answers (misspelled words or misread answers): the count, a filter
// by error category, sorting by a click on a column header and a printout of what is listed.
// The teacher's and the student's four windows differ only in what their layout says.
class ErrorListWindow : public QDialog {
    Q_OBJECT
public:
    struct Layout {
        const char *objectName = "";
        QString caption;
        const char16_t *dataset = u"";
        bool reading = false; // the 23 reading categories, else the 17 spelling ones
        QList<ListColumn> columns;
        QList<ListColumn> reportColumns;
        QColor oddTint;
        QString reportName;
        QString reportTitle; // followed by the chosen category
        bool waitCursorOnSort = false;
    };
    struct Dependencies {
        TClientModule1 *module = nullptr;
        std::function<QString()> userName;     // printed under the title
        std::function<QString()> organisation; // the footer's
        std::function<void(const report::Report &)> showReport;
    };

    ErrorListWindow(Layout layout, Dependencies dependencies, QWidget *parent = nullptr);
    ~ErrorListWindow() override;

    // The list's dataset has just been opened: count it and show the window, not modal.
    void showList();
    // What closing the category box's drop-down on `item` does.
    void chooseCategory(int item);
    void UtskriftBtnClick();
    report::Report buildReport() const;

    dataset::Dataset &list() const;
    QComboBox *categoryBox() const { return m_categories; }
    QLabel *countLabel() const { return m_count; }
    ui::StyledGrid *grid() const { return m_grid; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void updateCount();
    bool sortBy(int column);

    Layout m_layout;
    Dependencies m_deps;
    const QList<ErrorCategory> &m_items;
    QLabel *m_count = nullptr;
    QComboBox *m_categories = nullptr;
    ui::StyledGrid *m_grid = nullptr;
    dataset::DatasetTableModel *m_model = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_close = nullptr;
};

// The text a list cell shows and prints.
QString listText(const QVariant &value);

} // namespace resultlogs

// "Vokla - Felstavade ord": the misspelled words of the teacher's selection.
class TFelStavForm : public resultlogs::ErrorListWindow {
    Q_OBJECT
public:
    explicit TFelStavForm(Dependencies dependencies, QWidget *parent = nullptr);
};

// "Zerva Ord - Fellästa": the misread answers of the teacher's selection.
class TFellastaForm : public resultlogs::ErrorListWindow {
    Q_OBJECT
public:
    explicit TFellastaForm(Dependencies dependencies, QWidget *parent = nullptr);
};

} // namespace orvia
