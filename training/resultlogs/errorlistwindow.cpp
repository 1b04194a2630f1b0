/*
 * Shows a list of wrong answers in a grid, narrows it by error category, sorts it and turns it
 * into a printable report. ErrorListWindow does the work, and the two form classes at the end only
 * hand it a Layout with the dataset, columns, colours and texts. Category and sort order are set
 * on the module's dataset itself, not on a copy, so grid, count and report read the same state and
 * closeEvent has to undo it. The dataset is opened elsewhere before showList; while it is closed,
 * the count is 0 and filtering and sorting do nothing.
 */
#include "training/resultlogs/errorlistwindow.h"

#include "data/tclientmodule1.h"
#include "platform/dataset/tablemodel.h"
#include "platform/ui/styledgrid.h"
#include "platform/ui/waitcursor.h"
#include "training/resultlogs/resultlogtexts.h"

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace orvia {
namespace resultlogs {

namespace t = texts::resultlogs;
using dataset::Dataset;

namespace {}

// Date and time values are cut to the minute, so 14:07:59 prints as 14:07. Other types use
// QVariant's own text, which is empty for a null value.
QString listText(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    return value.toString();
}

// The module must not be null, as its dataset is fetched while the grid is built. m_items is
// chosen from m_layout, not from the parameter, which has been moved from; that depends on
// m_layout being declared first. It is a reference, so the category lists must outlive the window.
ErrorListWindow::ErrorListWindow(Layout layout, Dependencies dependencies, QWidget *parent)
    : QDialog(parent), m_layout(std::move(layout)), m_deps(std::move(dependencies)),
      m_items(m_layout.reading ? readingCategories() : spellingCategories())
{
    setObjectName(QString::fromLatin1(m_layout.objectName));
    setWindowTitle(m_layout.caption);
    setModal(false);
    resize(760, 520);

    auto *top = new QVBoxLayout(this);
    auto *head = new QHBoxLayout;
    auto *countCaption = new QLabel(t::wordCount, this);
    m_count = new QLabel(QStringLiteral("0"), this);
    m_count->setObjectName(QStringLiteral("AntalLab"));
    QFont bold = m_count->font();
    bold.setBold(true);
    m_count->setFont(bold);
    head->addWidget(countCaption);
    head->addWidget(m_count);
    head->addSpacing(24);
    head->addWidget(new QLabel(t::categories, this));
    m_categories = new QComboBox(this);
    m_categories->setObjectName(QStringLiteral("FeltypComboBox"));
    // Entries are added in the order of m_items, so a position in the box is also an index into
    // that list. chooseCategory relies on this.
    for (const ErrorCategory &c : m_items)
        m_categories->addItem(c.text);
    head->addWidget(m_categories);
    head->addStretch();
    m_print = new QPushButton(t::printButton, this);
    m_print->setObjectName(QStringLiteral("UtskriftBtn"));
    m_close = new QPushButton(t::closeButton, this);
    m_close->setObjectName(QStringLiteral("StangBtn"));
    for (QPushButton *b : {m_print, m_close}) {
        // Keeps Enter in the list or the category box from pressing print or close.
        b->setAutoDefault(false);
        head->addWidget(b);
    }
    top->addLayout(head);
    auto *hint = new QLabel(t::sortHint, this);
    hint->setObjectName(QStringLiteral("SortHintLab"));
    top->addWidget(hint);

    m_grid = new ui::StyledGrid(this);
    m_grid->setObjectName(QStringLiteral("ListDBGrid"));
    m_grid->setAccessibleName(m_layout.caption);
    QList<dataset::DatasetTableModel::Column> columns;
    // Grid columns follow m_layout.columns one to one, which lets sortBy and the styling loops use
    // a column number as an index.
    for (const ListColumn &c : m_layout.columns)
        columns.append({c.field, c.header});
    // The grid owns the model and deletes it with itself.
    m_model =
        new dataset::DatasetTableModel(m_deps.module->dataset(m_layout.dataset), columns, m_grid);
    m_grid->setModel(m_model);
    m_model->followSelection(m_grid->selectionModel());
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setRowTints(m_layout.oddTint, ui::StyledGrid::kPaleRow, 2);
    for (int i = 0; i < m_layout.columns.size(); ++i) {
        if (m_layout.columns[i].rightAligned)
            m_grid->setColumnStyle(i, false, Qt::AlignVCenter | Qt::AlignRight);
    }
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // Figures get 70 pixels and texts 130, but the last column is stretched to fill what is left
    // of the grid.
    for (int i = 0; i < m_layout.columns.size(); ++i)
        m_grid->setColumnWidth(i, m_layout.columns[i].rightAligned ? 70 : 130);
    m_grid->setSortHandler([this](int column) { return sortBy(column); });
    top->addWidget(m_grid, 1);

    // activated fires when the user picks an entry, not on setCurrentIndex, so setting the box
    // from code, as closeEvent does, does not come back as a new choice.
    connect(m_categories, &QComboBox::activated, this, &ErrorListWindow::chooseCategory);
    connect(m_print, &QPushButton::clicked, this, &ErrorListWindow::UtskriftBtnClick);
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
}

ErrorListWindow::~ErrorListWindow() = default;

// Looked up by name in the module at each call. The result is dereferenced unchecked, so the
// layout must name a dataset the module has.
Dataset &ErrorListWindow::list() const
{
    return *m_deps.module->dataset(m_layout.dataset);
}

// Has to be called after each change of filter or content, as nothing here updates the figure by
// itself.
void ErrorListWindow::updateCount()
{
    m_count->setText(QString::number(list().isOpen() ? list().recordCount() : 0));
}

void ErrorListWindow::showList()
{
    updateCount();
    show();
    // show() does nothing for a window that is already visible, so it is also raised and activated
    // to come out from behind others.
    raise();
    activateWindow();
}

void ErrorListWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // With the focus in the grid, the arrow keys move through the rows at once.
    m_grid->setFocus();
}

void ErrorListWindow::closeEvent(QCloseEvent *event)
{
    // Category and order last until the window is closed; the next opening starts afresh.
    Dataset &ds = list();
    ds.setFiltered(false);
    ds.setFilter(QString());
    ds.setIndexField(QString());
    m_categories->setCurrentIndex(0);
    // The index field is already cleared above, so -1 has only the header mark to take away;
    // sortBy accepts it without touching the dataset.
    m_grid->sortByColumnHeader(-1);
    QDialog::closeEvent(event);
}

void ErrorListWindow::chooseCategory(int item)
{
    Dataset &ds = list();
    if (!ds.isOpen())
        return;
    // The filter is off while its text changes. Entry 0 and numbers outside the list stop at this
    // point and leave every row showing.
    ds.setFiltered(false);
    if (item > 0 && item < m_items.size()) {
        // Each category has a flag field of its own in the dataset, and the condition is that
        // field's name followed by " = True". Entry 3, for example, uses the flag of the fourth
        // item in m_items.
        ds.setFilter(m_items[item].flag + QStringLiteral(" = True"));
        ds.setFiltered(true);
    }
    // A caller in code may choose an entry the box does not show yet. The box must follow, because
    // buildReport prints its current text in the title.
    if (m_categories->currentIndex() != item)
        m_categories->setCurrentIndex(item);
    updateCount();
    m_grid->setFocus();
}

// Called by the grid for a header click. The result tells it whether the order was accepted: false
// for a column outside the layout or a closed dataset, in which case nothing is changed.
bool ErrorListWindow::sortBy(int column)
{
    Dataset &ds = list();
    if (column < 0) { // only the bold header goes
        return true;
    }
    if (column >= m_layout.columns.size() || !ds.isOpen())
        return false;
    // Held in an optional so that the wait cursor exists only for layouts that ask for it, yet
    // lasts until the method returns and so covers the sorting below.
    std::optional<ui::WaitCursor> wait;
    if (m_layout.waitCursorOnSort)
        wait.emplace();
    ds.setIndexField(m_layout.columns[column].field);
    return true;
}

// Builds the printout from the dataset as it stands, with the chosen category in the title. The
// columns come from reportColumns, whose order and selection may differ from the grid's. The
// callbacks may be unset and then give empty texts.
report::Report ErrorListWindow::buildReport() const
{
    using report::Cell;
    report::Report r;
    r.name = m_layout.reportName;
    r.footer = report::sharedFooter(m_deps.organisation ? m_deps.organisation() : QString());
    r.titleBand.append({Cell::strong(m_layout.reportTitle + m_categories->currentText())});
    r.titleBand.append({Cell::plain(m_deps.userName ? m_deps.userName() : QString())});
    QList<int> fields;
    Dataset &ds = list();
    // Named after the student whose words these are, when the list holds one student's only.
    QString person = m_deps.userName ? m_deps.userName() : QString();
    if (ds.isOpen() && ds.hasField(u"namn")) {
        const int name = ds.fieldIndex(u"namn");
        // A set leaves one entry per student, trimmed so that a padded copy of a name does not
        // count as a second one. With two names, no rows or a single blank name, the user's name
        // stays in the caption.
        QSet<QString> students;
        for (int row = 0; row < ds.recordCount(); ++row)
            students.insert(ds.valueAt(row, name).toString().trimmed());
        if (students.size() == 1 && !students.begin()->isEmpty())
            person = *students.begin();
    }
    r.caption = m_layout.reportTitle + person;
    for (const ListColumn &c : m_layout.reportColumns) {
        // The second value is 3 for text columns. Right-aligned ones get 2, or 1 when the header
        // has at most three characters, as "F5" has.
        r.columns.append({c.header, c.rightAligned ? (c.header.size() > 3 ? 2 : 1) : 3,
                          c.rightAligned ? Qt::AlignRight : Qt::AlignLeft});
        // Looked up once per column instead of once per cell. The list runs parallel to r.columns,
        // so the same index serves both in the row loop.
        fields.append(ds.fieldIndex(c.field));
    }
    // A closed list still gives a report with titles, columns and footer, only without rows.
    if (!ds.isOpen())
        return r;
    for (int row = 0; row < ds.recordCount(); ++row) {
        report::Line line;
        for (int i = 0; i < fields.size(); ++i) {
            Cell c = Cell::plain(listText(ds.valueAt(row, fields[i])));
            // A cell does not take over its column's alignment by itself here, so it is copied to
            // keep figures under their header.
            c.alignment = r.columns[i].alignment;
            line.append(c);
        }
        r.rows.append(line);
    }
    return r;
}

void ErrorListWindow::UtskriftBtnClick()
{
    ui::WaitCursor wait;
    const report::Report r = buildReport();
    // The cursor is put back before the callback, which would otherwise run, and perhaps wait for
    // the user, under a wait cursor.
    wait.restore();
    if (m_deps.showReport)
        m_deps.showReport(r);
}

} // namespace resultlogs

using resultlogs::ListColumn;
namespace t = texts::resultlogs;

// The layout is filled by position, so its values must stay in the order of the Layout members.
// The first false picks the spelling categories and the last true asks for a wait cursor while
// sorting. In the first column list the student comes first, for the grid; the second is the
// printout, where the student comes last and f6 is left out.
TFelStavForm::TFelStavForm(Dependencies dependencies, QWidget *parent)
    : ErrorListWindow(Layout{"TFelStavForm",
                             t::misspelledCaption,
                             u"FelstavadeCDS",
                             false,
                             {{QStringLiteral("namn"), t::colStudent},
                              {QStringLiteral("datum"), t::colDate},
                              {QStringLiteral("rattsvar"), t::rightAnswer},
                              {QStringLiteral("elevsvar"), t::misspelling},
                              {QStringLiteral("vistid"), t::showTime, true},
                              {QStringLiteral("f5"), QStringLiteral("F5"), true},
                              {QStringLiteral("f6"), QStringLiteral("F6"), true}},
                             {{QStringLiteral("datum"), t::colDate},
                              {QStringLiteral("rattsvar"), t::rightAnswer},
                              {QStringLiteral("elevsvar"), t::misspelling},
                              {QStringLiteral("vistid"), t::showTime, true},
                              {QStringLiteral("f5"), QStringLiteral("F5"), true},
                              {QStringLiteral("namn"), t::colStudent}},
                             QColor(0xDF, 0xEB, 0xFF),
                             QStringLiteral("FelstavadeReport"),
                             t::misspelledTitle,
                             true},
                      std::move(dependencies), parent)
{}

// Filled by position like the form above, but with true for the reading categories and no wait
// cursor. Both column lists hold the same fields here: the grid starts with the student, while the
// printout starts with the date and ends with the student and beslutstid.
TFellastaForm::TFellastaForm(Dependencies dependencies, QWidget *parent)
    : ErrorListWindow(Layout{"TFellastaForm",
                             t::misreadCaption,
                             u"FellastaCDS",
                             true,
                             {{QStringLiteral("namn"), t::colStudent},
                              {QStringLiteral("datum"), t::colDate},
                              {QStringLiteral("rattsvar"), t::rightAnswer},
                              {QStringLiteral("elevsvar"), t::wrongAnswer},
                              {QStringLiteral("vistid"), t::showTime, true},
                              {QStringLiteral("beslutstid"), t::decisionTime, true},
                              {QStringLiteral("f5"), QStringLiteral("F5"), true}},
                             {{QStringLiteral("datum"), t::colDate},
                              {QStringLiteral("rattsvar"), t::rightAnswer},
                              {QStringLiteral("elevsvar"), t::wrongAnswer},
                              {QStringLiteral("vistid"), t::showTime, true},
                              {QStringLiteral("f5"), QStringLiteral("F5"), true},
                              {QStringLiteral("namn"), t::colStudent},
                              {QStringLiteral("beslutstid"), t::decisionTime, true}},
                             QColor(0xFF, 0xFF, 0xE0),
                             QStringLiteral("FellastaReport"),
                             t::misreadTitle,
                             false},
                      std::move(dependencies), parent)
{}

} // namespace orvia
