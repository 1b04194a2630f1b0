/*
 * Catches exceptions at event dispatch and passes them as text to one replaceable handler, and
 * sets up Swedish for Qt. The language work has two halves with a fixed order: the locale is
 * prepared through environment variables before the application object exists, and the translators
 * are installed once it does, because they become its children. A small built-in translator is
 * laid over Qt's own catalogue for the texts that one lacks.
 */
#include "app/orviaapplication.h"

#include <QHash>
#include <QLibraryInfo>
#include <QList>
#include <QTranslator>

#include <exception>
#include <optional>

namespace orvia {

// Wraps the delivery of an event, so an exception thrown in a handler or slot stops here instead
// of passing through Qt's event loop. The event then counts as not handled, and the loop goes on
// with the next one.
bool OrviaApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        handleError(QString::fromStdString(error.what()));
    } catch (...) {
        handleError(QStringLiteral("Unknown error"));
    }
    return false;
}

void OrviaApplication::handleError(const QString &message)
{
    // No handler is set during start-up and again after the event loop has ended, so a message
    // from those times goes to the log.
    if (!m_handler) {
        qWarning("unhandled error: %s", qPrintable(message));
        return;
    }
    // A reaction can fail in its turn (a reconnect that finds no server): that failure is
    // handled once more, and a third gives up to the log rather than loop.
    QString current = message;
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            m_handler(current);
            return;
        } catch (const std::exception &error) {
            current = QString::fromStdString(error.what());
        }
    }
    qWarning("error while handling an error: %s", qPrintable(current));
}

namespace {

// Qt's Swedish catalogue predates Qt 6: the standard buttons (now texts of the platform theme)
// and a few dialog texts are missing from it. These fill the gaps; everything else falls
// through to the catalogue.
class SwedishQtSupplement final : public QTranslator {
public:
    using QTranslator::QTranslator;
    // No catalogue file is loaded into this translator, so the inherited answer would be true and
    // Qt would treat it as having nothing to offer.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        static const QHash<QByteArray, QString> texts{
            {"QPlatformTheme|OK", QStringLiteral("OK")},
            {"QPlatformTheme|Save", QStringLiteral("Spara")},
            {"QPlatformTheme|Save All", QStringLiteral("Spara alla")},
            {"QPlatformTheme|Open", QStringLiteral("Öppna")},
            {"QPlatformTheme|&Yes", QStringLiteral("&Ja")},
            {"QPlatformTheme|Yes to &All", QStringLiteral("Ja till &alla")},
            {"QPlatformTheme|&No", QStringLiteral("&Nej")},
            {"QPlatformTheme|N&o to All", QStringLiteral("N&ej till alla")},
            {"QPlatformTheme|Abort", QStringLiteral("Avbryt")},
            {"QPlatformTheme|Retry", QStringLiteral("Försök igen")},
            {"QPlatformTheme|Ignore", QStringLiteral("Ignorera")},
            {"QPlatformTheme|Close", QStringLiteral("Stäng")},
            {"QPlatformTheme|Cancel", QStringLiteral("Avbryt")},
            {"QPlatformTheme|Discard", QStringLiteral("Förkasta")},
            {"QPlatformTheme|Help", QStringLiteral("Hjälp")},
            {"QPlatformTheme|Apply", QStringLiteral("Verkställ")},
            {"QPlatformTheme|Reset", QStringLiteral("Återställ")},
            {"QPlatformTheme|Restore Defaults", QStringLiteral("Återställ standardvärden")},
            {"QFileDialog|Look in:", QStringLiteral("Leta i:")},
            {"QFileSystemModel|Computer", QStringLiteral("Dator")},
            {"QAbstractFileIconProvider|Folder", QStringLiteral("Mapp")},
            {"QAbstractFileIconProvider|File", QStringLiteral("Fil")},
            {"QAbstractFileIconProvider|%1 File", QStringLiteral("%1-fil")},
            {"QAbstractFileIconProvider|Drive", QStringLiteral("Enhet")},
            {"QAbstractFileIconProvider|Shortcut", QStringLiteral("Genväg")},
            {"QColorDialog|Select Color", QStringLiteral("Välj färg")},
            {"QColorDialog|&Pick Screen Color", QStringLiteral("&Hämta färg från skärmen")},
        };
        // Keys join context and source text with a bar: "QPlatformTheme" and "&Yes" look up
        // "QPlatformTheme|&Yes" and give "&Ja". A missing key gives a null string, which sends Qt
        // on to the next translator.
        return texts.value(QByteArray(context) + '|' + sourceText);
    }
};

} // namespace

void useSwedishLocale()
{
    // LANG has the lowest precedence of these, so the others must be unset for its Swedish value
    // to count.
    static const char *const categories[] = {"LC_ALL",      "LC_TIME",        "LC_NUMERIC",
                                             "LC_MONETARY", "LC_MEASUREMENT", "LANG"};
    // Entry i belongs to categories[i]. An empty optional means the variable was not set, which is
    // kept apart from one set to an empty text so that the restore below puts back exactly what
    // was there.
    QList<std::optional<QByteArray>> saved;
    for (const char *name : categories) {
        saved << (qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        qunsetenv(name);
    }
    qputenv("LANG", "sv_SE.UTF-8");
    // Qt reads the environment on the first use of the system locale and keeps what it read.
    (void)QLocale::system().name();
    for (qsizetype i = 0; i < saved.size(); ++i) {
        if (saved[i])
            qputenv(categories[i], *saved[i]);
        else
            qunsetenv(categories[i]);
    }
    QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
}

int installQtTranslations(QCoreApplication &application, const QLocale &locale)
{
    // Most languages ship per module ("qtbase_…"); Swedish ships as the one catalogue "qt_sv".
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    int installed = 0;
    // "qtbase" is tried first and ends the search when it is found; for Swedish the loop goes on
    // to "qt".
    for (const QString name : {QStringLiteral("qtbase"), QStringLiteral("qt")}) {
        auto *translator = new QTranslator(&application);
        if (translator->load(locale, name, QStringLiteral("_"), folder) && !translator->isEmpty()) {
            QCoreApplication::installTranslator(translator);
            ++installed;
            if (name == QLatin1String("qtbase"))
                break;
        } else {
            // As a child of the application, a translator that found nothing would otherwise stay
            // in memory until the program ends.
            delete translator;
        }
    }
    // Qt asks the translator installed last first, so the supplement must come after the catalogue
    // to win for its own texts. It is not counted in the returned number.
    if (locale.language() == QLocale::Swedish)
        QCoreApplication::installTranslator(new SwedishQtSupplement(&application));
    if (installed == 0)
        qWarning("Qt's texts for %s were not found in %s", qPrintable(locale.name()),
                 qPrintable(folder));
    return installed;
}

} // namespace orvia
