#include "actor.h"

#include "app/clientenvironment.h"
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

QString LoggedDialogs::last() const
{
    const QStringList all = texts();
    return all.isEmpty() ? QString() : all.last();
}

bool LoggedDialogs::askYesNo(const QString &text, ui::DialogIcon icon)
{
    say("question", text);
    return m_script.askYesNo(text, icon);
}

void LoggedDialogs::notify(const QString &text, ui::DialogIcon icon)
{
    say("notice", text);
    m_script.notify(text, icon);
}

void LoggedDialogs::showError(const QString &message)
{
    say("error", message);
    m_script.showError(message);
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
    const QString settings = ClientSettings::defaultPath(QCoreApplication::applicationDirPath());
    m_program = std::make_unique<OrviaProgram>(
        ClientSettings::load(settings), SystemFacts::fromSystem(), CommandLine(arguments), dialogs);
}

Actor::~Actor() = default;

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
    if (index < 0)
        throw StepFailed("\"" + text.toStdString() + "\" is not in " +
                         combo->objectName().toStdString());
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
}

int Actor::rowShowing(QAbstractItemView *view, const QString &text)
{
    const QAbstractItemModel *model = view->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        for (int c = 0; c < model->columnCount(); ++c) {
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
    bool previewed = false;
    whenModal<QPrintPreviewDialog>([&](QPrintPreviewDialog *preview) {
        previewed = true;
        picture(preview, fileName + QStringLiteral("-preview"));
        QAction *pdf = preview->findChild<QAction *>(QStringLiteral("PdfExport"));
        if (!pdf)
            return;
        whenModal<QFileDialog>([&](QFileDialog *files) { answerFileDialog(files, path); });
        pdf->trigger();
        preview->reject();
    });
    print();
    if (!previewed)
        throw StepFailed("no preview window for " + fileName.toStdString());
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
