/*
 * Lets the user pick one of the accounts activated on this computer, or remove one from the list.
 * The table shows the login dataset through a model, and the choice is not returned as a value:
 * the caller gets accept or reject and finds the chosen account as the dataset's current record.
 * Removal works on that same record and writes the login file at once, so cancelling the dialog
 * afterwards does not bring the account back.
 */
#include "app/login/tvaljloginform.h"

#include "app/login/loginfiles.h"
#include "app/login/logintexts.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/tablemodel.h"
#include "platform/ui/dialogservice.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace orvia {

namespace {

// Files issued by the operator's command carry seconds, those of the administrator's page do
// not: the list shows every date alike, to the minute. A text in any other form is shown as is.
class CreatedColumn final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Each format must match the whole text, so a time of 14:07:59 passes the first and one of
    // 14:07 the second; both show as 14:07, with seconds cut and not rounded. Only the display
    // changes, the dataset keeps its text.
    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        const QString text = value.toString().trimmed();
        for (const QString format :
             {QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-dd HH:mm")}) {
            const QDateTime at = QDateTime::fromString(text, format);
            if (at.isValid())
                return at.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        }
        // Gets the original value, not the trimmed text, so an unknown form is shown unaltered.
        return QStyledItemDelegate::displayText(value, locale);
    }
};

} // namespace

TValjLoginForm::TValjLoginForm(dataset::Dataset &logins, LoginFiles &files,
                               ui::DialogService &dialogs, QWidget *parent)
    : QDialog(parent), m_logins(logins), m_files(files), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("TValjLoginForm"));
    setWindowTitle(texts::chooserCaption);
    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(texts::chooserText, this);
    text->setWordWrap(true);
    layout->addWidget(text);

    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("LoginGrid"));
    m_list->setAccessibleName(texts::chooserListName);
    auto *model =
        new dataset::DatasetTableModel(&m_logins,
                                       {{QStringLiteral("mittnamn"), texts::chooserNameColumn},
                                        {QStringLiteral("skapad"), texts::chooserCreatedColumn}},
                                       m_list);
    m_list->setModel(model);
    // Must come after setModel(), which gives the view its selection model.
    model->followSelection(m_list->selectionModel());
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->setWordWrap(false);
    m_list->setTabKeyNavigation(false); // Tab goes on to "OK"
    // Column 1 is "skapad" in the model's list above; the index has to follow if the columns are
    // reordered. The view does not own its delegate, so m_list is made its parent.
    m_list->setItemDelegateForColumn(1, new CreatedColumn(m_list));
    // Needs the model in place, since the header has no sections before that. The last column
    // takes the remaining width.
    m_list->setColumnWidth(0, 300);
    m_list->verticalHeader()->hide();
    m_list->setAlternatingRowColors(true);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_list);

    auto *menu = new QMenu(this);
    QAction *remove = menu->addAction(texts::removeUser);
    remove->setObjectName(QStringLiteral("TaBortAnvandare"));
    connect(remove, &QAction::triggered, this, &TValjLoginForm::removeCurrentUser);
    // The position arrives in viewport coordinates and only places the menu; the account removed
    // is the dataset's current one.
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint &pos) { menu->popup(m_list->viewport()->mapToGlobal(pos)); });
    connect(m_list, &QAbstractItemView::doubleClicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    // The table passes Enter on to the dialog, which then presses its default button.
    ok->setDefault(true);
    auto *cancel = new QPushButton(texts::cancelButton, this);
    cancel->setObjectName(QStringLiteral("AvbrytBtn"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, 300);
    // Enter chooses the offered account.
    m_list->setFocus();
}

void TValjLoginForm::removeCurrentUser()
{
    // With no rows there is no current account to name in the question.
    if (m_logins.isEmpty())
        return;
    if (!m_dialogs.askYesNo(texts::removeUserQuestion(m_logins.text(u"mittnamn")),
                            ui::DialogIcon::Question))
        return;
    m_logins.remove();
    // saveLoginFile() writes the module's LoginCDS, so the removal reaches the disk only if
    // m_logins is that dataset.
    m_files.saveLoginFile();
}

} // namespace orvia
