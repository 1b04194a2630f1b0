/*
 * Holds the Swedish texts of the teacher's classroom pages as inline constants, so files that
 * include the header share one object for each text. Texts that need a name or a number are small
 * functions that join the pieces. Several lists are tied together by position, and some are
 * derived from program and stage tables elsewhere, so their order matters as much as their
 * wording. A list built from another has to stand below it, since the constants are initialised in
 * the order they are written.
 */
#pragma once

#include "common/programnames.h"
#include "teacher/exercisefields.h"

#include <QString>
#include <QStringList>

// Texts of the teacher's training setup and student pages and their dialogs.
namespace orvia::texts::classroom {

// The closing space lets a number follow directly, as in "Antal: 12". toStudentPrefix and
// newStudentPrefix end in a space for the same reason.
inline const QString countPrefix = QStringLiteral("Antal: ");
inline const QString all = QStringLiteral("Alla");

// "Upplägg träning"
inline const QString allExercises = QStringLiteral("Alla tillgängliga övningar");
inline const QString myPackages = QStringLiteral("Mina övningspaket");
inline const QString toStudentPrefix = QStringLiteral("Övningar till eleven ");
inline const QString program = QStringLiteral("Program");
inline const QString subject = QStringLiteral("Ämne");
inline const QString stage = QStringLiteral("Stadium");
inline const QString heading = QStringLiteral("Rubrik");
inline const QString author = QStringLiteral("Lärare");
inline const QString handedOut = QStringLiteral("Utdelade");
inline const QString listSelection = QStringLiteral("Lista utvalda övningar");
inline const QString showExercise = QStringLiteral("Visa övning");
inline const QString show = QStringLiteral("Visa");
inline const QString toPackageHint = QStringLiteral("Till övningspaketet");
inline const QString toStudentHint = QStringLiteral("Till elevens övningar");
inline const QString newPackage = QStringLiteral("Nytt paket");
inline const QString rename = QStringLiteral("Byt namn");
inline const QString deletePackage = QStringLiteral("Radera");
inline const QString savePackagesHint = QStringLiteral("Spara till databas");
inline const QString description = QStringLiteral("Beskrivning");
inline const QString packageRows = QStringLiteral("Övningar som ingår i paketet");
// What screen readers say of the lists whose headings change or do not tell (our words).
inline const QString toDoName = QStringLiteral("Elevens övningar att göra");
inline const QString messagesName = QStringLiteral("Meddelanden mellan dig och eleven");
inline const QString studentBoxName = QStringLiteral("Elev");
inline const QString removeExercise = QStringLiteral("Ta bort övning");
inline const QString orderHint = QStringLiteral("Ändra ordning");
inline const QString wholePackageHint = QStringLiteral("Hela paketet till elevens övningar");
inline const QString wholeToDoHint = QStringLiteral("Alla elevens övningar till paketet");
inline const QString myActiveStudents = QStringLiteral("Mina aktiva elever");
inline const QString chooseStudent = QStringLiteral("Välj elev!");
inline const QString choosePackage = QStringLiteral("Välj övningspaket!");
inline const QString columnName = QStringLiteral("Namn");
inline const QString columnClass = QStringLiteral("Avd / Klass");
inline const QString columnTitle = QStringLiteral("Rubrik");
inline const QString columnOrder = QStringLiteral("Nr");
inline const QString columnPackage = QStringLiteral("Benämning");
inline const QString messagesHeading = QStringLiteral("Meddelande <>");
inline const QString newMessageHint = QStringLiteral("Skriva nytt meddelande");
inline const QString sendHint = QStringLiteral("Skicka meddelande");
inline const QString newPackageName = QStringLiteral("Nytt övningspaket");
// The name is joined in as it stands, so a percent sign followed by a digit in a package name is
// not taken for a placeholder.
inline QString deletePackageQuestion(const QString &name)
{
    return QStringLiteral("Vill du radera övningpaketet ") + name + QStringLiteral("?");
}
// This promises that the typed text is still there and that earlier messages are untouched, so the
// input must not be cleared before sending has succeeded.
inline const QString sendFailed = QStringLiteral(
    "Meddelandet kunde inte skickas. Texten finns kvar och tidigare meddelanden är orörda.");
// The second sentence holds only if the list has been put back to the saved state, so that must
// happen when this is shown.
inline const QString changeRefused =
    QStringLiteral("Ändringen kunde inte sparas. Listan visar det som finns sparat.");
inline const QStringList programEntries = programs::numberedEntries(programs::names[0]);
// Positions match stageKeys: entry 0 goes with "allastadier" and entry 1 with the first stage
// field. These eight entries therefore call for seven stages in exercisefields::stages, in the
// same order; a stage added there needs its text at the same place here.
inline const QStringList stageEntries{QStringLiteral("Ej spec."),
                                      QStringLiteral("Grundskolan 1-3"),
                                      QStringLiteral("Grundskolan 4-6"),
                                      QStringLiteral("Grundskolan 7-9"),
                                      QStringLiteral("Gymnasiet Högskolef."),
                                      QStringLiteral("Gymnasiet Yrkesprog."),
                                      QStringLiteral("Gymnasiesärskolan"),
                                      QStringLiteral("Vuxenutbildningen")};
// What each stage entry sends to the selection: "all", then the exercise's stage fields.
inline const QStringList stageKeys = [] {
    QStringList keys{QStringLiteral("allastadier")};
    for (const auto &stage : exercisefields::stages)
        keys << QString::fromLatin1(stage.first);
    return keys;
}();
// The entries carry no values of their own, so the position is what ties a text to its span of
// days: entry 2 is seven days, entry 3 thirty. A new span in the middle shifts those after it.
inline const QStringList timeEntries{
    QStringLiteral("När som helst"), QStringLiteral("Idag eller igår"),
    QStringLiteral("Senaste 7 dagarna"), QStringLiteral("Senaste 30 dagarna"),
    QStringLiteral("Senaste 90 dagarna")};
// The same word opens stageKeys, and the two must change together. It is a key and not a text for
// the screen, so rewording it would alter what is sent to the selection.
inline const QString anyStage = QStringLiteral("allastadier");
inline const QString anyHeading = QStringLiteral("allarubriker");
inline const QString anyAuthor = QStringLiteral("allaforfattare");

// "Namn på övningspaket"
inline const QString packageNameCaption = QStringLiteral("Namn på övningspaket");
inline const QString packageNameLabel = QStringLiteral("Benämning");
inline const QString ok = QStringLiteral("OK");

// "Mina elever"
inline const QString newStudent = QStringLiteral("Skapa ny elev");
inline const QString saveStudent = QStringLiteral("Spara elevens uppgifter");
// The hint names two buttons by their wording, so a change to removeStudent or handOver may need a
// change here.
inline const QString lockHint =
    QStringLiteral("Skriv spärrkoden för att aktivera knapparna Ta bort och Överlämna");
inline const QString removeStudent = QStringLiteral("Ta bort eleven");
inline const QString handOver = QStringLiteral("Överlämna eleven");
inline const QString allMyStudents = QStringLiteral("Alla mina elever");
inline const QString columnClassShort = QStringLiteral("Avd/Klass");
inline const QString userName = QStringLiteral("Användarnamn *");
inline const QString department = QStringLiteral("Avdelning/Klass");
inline const QString birthYear = QStringLiteral("Födelseår");
inline const QString email = QStringLiteral("E-post");
inline const QString removeOnGood = QStringLiteral(
    "Bra resultat leder till att övningar tas bort från elevens \"Att göra-lista\".");
// The asterisk answers the one at the end of userName; moving the mark to another label means
// changing both. The minimum of three characters is stated here as plain text and has to agree
// with the check made on the name.
inline const QString requiredNote =
    QStringLiteral("* Enda obligatoriska uppgiften, minst tre tecken.");
inline const QString newStudentPrefix = QStringLiteral("Ny elev ");
inline const QString settingsHeading = QStringLiteral("Elevens inställningar vid träning");
inline const QString settingsPerProgram =
    QStringLiteral("Inställningarna nedan gäller för respektive programtyp:");
// The first program entry is replaced by a dash and the rest are kept, so a position from 1
// upwards means the same program in both lists.
inline const QStringList settingsPrograms =
    QStringList{QStringLiteral("-")} + programEntries.mid(1);
inline const QString restoreHint = QStringLiteral("Återställ alla inställningar");
// What screen readers say of controls whose label does not tell (our words).
inline const QString lockName = QStringLiteral("Låskod");
inline const QString shuffle = QStringLiteral("Övningsorden ska presenteras i slumpvis ordning.");
inline const QString displayTime = QStringLiteral("Tid i millisekunder");
inline const QString pressQuestion = QStringLiteral("Hur mycket tidspress?");
inline const QString partsPerStep = QStringLiteral("Antal ordelar som ska visas samtidigt.");
inline const QString testTime = QStringLiteral("Testa visningstiden");
// The question tells the teacher that the results and settings go for good, so it belongs before
// the removal and must follow any change in what is deleted. The two line breaks set that warning
// apart in a paragraph of its own.
inline QString removeQuestion(const QString &name)
{
    return QStringLiteral("Vill ta bort eleven ") + name +
           QStringLiteral("?\r\n\r\nOBS! Alla elevens resultat och inställningar kommer att "
                          "raderas permanent från databasen.");
}

// "Överlämna elev till annan lärare"
inline const QString handOverCaption = QStringLiteral("Överlämna elev till annan lärare");
// The step numbers are part of the texts, so moving or adding a step means renumbering by hand.
// Step 3 speaks of the boxes below and of the button by its text, which ties it to the dialog's
// layout and to handOverButton.
inline const QStringList handOverSteps{
    QStringLiteral("1 - Om eleven är tilldelad ett av dina inloggningskonton bör detta först "
                   "frigöras från eleven. "),
    QStringLiteral("2 - Fråga den mottagande läraren vilket Lärar-ID den har. Det är ett antal "
                   "siffror som man hittar i menyn uppe till vänster under Personliga "
                   "inställningar / Användaruppgifter. "),
    QStringLiteral("3 - Skriv in den mottagande lärarens Lärar-ID i rutorna nedanför och klicka "
                   "på Överlämna. Du får en kvittens efter att det är klart. "),
    QStringLiteral("4 - Eleven behöver få en ny inloggningsfil från den mottagande läraren för "
                   "att kunna logga in i programmet. ")};
inline const QString teacherId = QStringLiteral("Lärar-ID:");
inline const QString repeat = QStringLiteral("Repetera:");
inline const QString handOverButton = QStringLiteral("Överlämna");
inline const QString close = QStringLiteral("Stäng");
// The name is that of the receiving teacher, not of the student. The number is written as plain
// digits without grouping, so 12345 appears just as it was typed.
inline QString handedOver(const QString &name, int teacher)
{
    return QStringLiteral("OK! Eleven har överlämnats till ") + name +
           QStringLiteral(" med Lärar-ID: ") + QString::number(teacher);
}
// For two entries that do not match; idMissing covers an entry that is not a number above 0.
inline const QString idsDiffer =
    QStringLiteral("Felaktig inmatning av Lärar-ID. Det är olika Lärar-ID i de bägge rutorna!");
// Handing a student to the teacher who has it would only take its login away.
inline const QString alreadyYours =
    QStringLiteral("Eleven är redan din elev. Eleven har inte överlämnats.");
inline const QString idMissing =
    QStringLiteral("Skriv den mottagande lärarens Lärar-ID, ett tal större än 0, i båda rutorna.");
// Ends in a line break so that the reason can be appended and start on a line of its own.
inline const QString handOverRefusedPrefix = QStringLiteral("Eleven har inte överlämnats.\r\n");

} // namespace orvia::texts::classroom
