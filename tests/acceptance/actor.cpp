#include "actor.h"

#include "app/apptexts.h"
#include "app/clientenvironment.h"
#include "app/errorhandler.h"
#include "app/orviaapplication.h"
#include "app/thuvudform.h"
#include "common/clientsettings.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QSet>
#include <QTabBar>
#include <QTableView>
#include <QTabWidget>
#include <QUrl>

#include <cstdio>

namespace orvia::schoolday {

namespace {

void say(const char *kind, const QString &text)
{
    std::fprintf(stderr, "[%s] %s\n", kind, qPrintable(text));
}

} // namespace

void LoggedDialogs::answerNext(const QString &questionStart, bool yes)
{
    m_answers.append({questionStart, yes});
}

bool LoggedDialogs::askYesNo(const QString &text, ui::DialogIcon)
{
    say("question", text);
    m_texts << text;
    if (m_answers.isEmpty()) {
        m_problems << QStringLiteral("unexpected question: ") + text;
        return false;
    }
    const Answer answer = m_answers.takeFirst();
    if (!text.startsWith(answer.questionStart))
        m_problems << QStringLiteral("asked \"%1\" where \"%2…\" was expected")
                          .arg(text, answer.questionStart);
    return answer.yes;
}

void LoggedDialogs::notify(const QString &text, ui::DialogIcon)
{
    say("notice", text);
    m_texts << text;
}

void LoggedDialogs::showError(const QString &message)
{
    say("error", message);
    m_texts << message;
    m_problems << QStringLiteral("error: ") + message;
}

void ModalStep::check(const char *window) const
{
    if (!m_ran)
        throw StepFailed(std::string("the window ") + window + " never came");
    if (!m_failure.isEmpty())
        throw StepFailed(std::string("in the window ") + window + ": " + m_failure.toStdString());
}

// Files the program hands to the desktop to open (a saved PDF): noted instead of opened.
class Actor::OpenedFiles : public QObject {
    Q_OBJECT
public:
    OpenedFiles() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~OpenedFiles() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    bool contains(const QString &path) const { return m_paths.contains(path); }

public Q_SLOTS:
    void open(const QUrl &url) { m_paths.insert(url.toLocalFile()); }

private:
    QSet<QString> m_paths;
};

Actor::Actor(const QStringList &arguments) : m_opened(std::make_unique<OpenedFiles>())
{
    // As the program's main sets itself up, apart from the single-instance guard.
    QApplication::setApplicationName(QStringLiteral("Orvia"));
    QApplication::setApplicationDisplayName(texts::applicationTitle);
    installQtTranslations(*qApp);
    // On a desktop session the platform theme's native file dialogs are out of the actor's reach.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    const QString settings = ClientSettings::defaultPath(QCoreApplication::applicationDirPath());
    m_program = std::make_unique<OrviaProgram>(
        ClientSettings::load(settings), SystemFacts::fromSystem(), CommandLine(arguments), dialogs);
    if (auto *application = dynamic_cast<OrviaApplication *>(qApp))
        application->setErrorHandler(
            [this](const QString &message) { m_program->errorHandler().handle(message); });
}

Actor::~Actor()
{
    // A part that failed leaves the window open: it goes before the program's data does, so an
    // open cell editor does not hand its text to a model that is already gone.
    if (m_program && m_program->mainWindow().isVisible())
        m_program->mainWindow().hide();
    if (auto *application = dynamic_cast<OrviaApplication *>(qApp))
        application->setErrorHandler({});
}

THuvudForm &Actor::window()
{
    return m_program->mainWindow();
}

Exchange Actor::exchange()
{
    return Exchange(qEnvironmentVariable("ORVIA_EXCHANGE"));
}

void Actor::start()
{
    bool finished = false;
    QObject::connect(m_program.get(), &OrviaProgram::startupFinished, m_program.get(),
                     [&finished] { finished = true; });
    window().show();
    waitUntil([&] { return finished; }, "the program to start");
}

void Actor::openPage(const QString &caption)
{
    QTabWidget *pages = window().pages();
    for (int i = 0; i < pages->count(); ++i) {
        if (pages->tabText(i) != caption)
            continue;
        if (!pages->isTabVisible(i))
            throw StepFailed("the page \"" + caption.toStdString() + "\" is not shown");
        QTabBar *bar = pages->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
        waitUntil([&] { return pages->currentIndex() == i; }, "the page to open");
        return;
    }
    throw StepFailed("there is no page \"" + caption.toStdString() + "\"");
}

void Actor::quit()
{
    QAction *exit = window().action(QStringLiteral("Avsluta"));
    if (!exit)
        throw StepFailed("the menu has no \"Avsluta\"");
    exit->trigger();
    waitUntil([&] { return !window().isVisible(); }, "the main window to close");
    if (!dialogs.problems().isEmpty())
        throw StepFailed("on the way: " +
                         dialogs.problems().join(QStringLiteral("; ")).toStdString());
}

void Actor::click(QAbstractButton *button)
{
    if (!button->isVisible() || !button->isEnabled())
        throw StepFailed("the button " + button->objectName().toStdString() + " cannot be pressed");
    QTest::mouseClick(button, Qt::LeftButton);
}

void Actor::focus(QWidget *widget)
{
    QWidget *top = widget->window();
    if (!top->isActiveWindow()) {
        top->activateWindow();
        // Activation is the window system's to give (two people sharing one display take it
        // from each other); the keys themselves go to the control either way.
        (void)QTest::qWaitForWindowActive(top, 1000);
    }
    widget->setFocus();
}

void Actor::type(QWidget *widget, const QString &text)
{
    focus(widget);
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void Actor::replaceText(QWidget *widget, const QString &text)
{
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        edit->selectAll();
    type(widget, text);
}

void Actor::choose(QComboBox *combo, const QString &text)
{
    chooseIndex(combo, combo->findText(text), text);
}

void Actor::chooseStartingWith(QComboBox *combo, const QString &text)
{
    chooseIndex(combo, combo->findText(text, Qt::MatchStartsWith), text);
}

void Actor::chooseIndex(QComboBox *combo, int index, const QString &text)
{
    if (!combo->isVisible() || !combo->isEnabled())
        throw StepFailed("the list " + combo->objectName().toStdString() + " cannot be opened");
    if (index < 0)
        throw StepFailed("\"" + text.toStdString() + "\" is not in " +
                         combo->objectName().toStdString());
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
}

int Actor::rowShowing(QAbstractItemView *view, const QString &text)
{
    const QAbstractItemModel *model = view->model();
    const auto *table = qobject_cast<const QTableView *>(view);
    for (int r = 0; r < model->rowCount(); ++r) {
        for (int c = 0; c < model->columnCount(); ++c) {
            if (table && table->isColumnHidden(c))
                continue; // not shown
            if (model->index(r, c).data().toString().trimmed() == text)
                return r;
        }
    }
    return -1;
}

void Actor::clickRow(QAbstractItemView *view, const QString &text)
{
    const QAbstractItemModel *model = view->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        for (int c = 0; c < model->columnCount(); ++c) {
            const QModelIndex index = model->index(r, c);
            if (index.data().toString().trimmed() != text)
                continue;
            view->scrollTo(index);
            const QRect cell = view->visualRect(index);
            if (!cell.isValid())
                continue; // a hidden column
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
            return;
        }
    }
    throw StepFailed("no row shows \"" + text.toStdString() + "\" in " +
                     view->objectName().toStdString());
}

void Actor::waitUntil(const std::function<bool()> &done, const char *what, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            throw StepFailed(std::string("waited in vain for ") + what);
        QTest::qWait(20);
    }
}

QString Actor::printToPdf(const std::function<void()> &print, const QString &fileName)
{
    const QString path = exchange().path(fileName);
    QFile::remove(path);
    const auto preview = whenModal<QPrintPreviewDialog>([&](QPrintPreviewDialog *window) {
        picture(window, fileName + QStringLiteral("-preview"));
        const auto files =
            whenModal<QFileDialog>([&](QFileDialog *dialog) { answerFileDialog(dialog, path); });
        find<QAction>("PdfExport", window)->trigger();
        files->check("to save the PDF");
        window->reject();
    });
    print();
    preview->check("the preview");
    if (!QFile::exists(path))
        throw StepFailed("no PDF was saved as " + fileName.toStdString());
    if (!m_opened->contains(path))
        throw StepFailed("the saved PDF " + fileName.toStdString() + " was not opened");
    return pdfText(path);
}

void Actor::answerFileDialog(QWidget *dialog, const QString &path)
{
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (!name)
        throw StepFailed("the file dialog has no name field");
    name->setText(path);
    QTest::keyClick(name, Qt::Key_Return);
}

void Actor::picture(QWidget *widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("ORVIA_SCREENSHOTS");
    if (!folder.isEmpty())
        widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace orvia::schoolday

#include "actor.moc"
