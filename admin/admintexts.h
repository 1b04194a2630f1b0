/*
 * Holds the Swedish wording shown by the account pages and their dialogs: inline constants for
 * fixed texts, and small functions where a name, a number or a date goes into the sentence. An
 * inline constant is one object shared by the sources that include this header, so a heading used
 * both as a label and as an accessible name changes in one place. The functions put their
 * arguments in as given; trimming a name, and deciding whether the sentence fits the current row,
 * is up to the caller.
 */
#pragma once

#include <QDate>
#include <QString>

// Texts of the account pages and the issuing dialog.
namespace orvia::texts::admin {

// "Inloggningskonton" (the teacher's page).
inline const QString teacherHeading = QStringLiteral("Inloggningskonton för mina elever");
// Carries no colon, because the administrator's page uses it both as a column title and as a form
// label and adds ":" itself for the label.
inline const QString columnDescription = QStringLiteral("Benämning");
inline const QString columnGivenTo = QStringLiteral("Tilldelad elev");
inline const QString columnClass = QStringLiteral("Avd/Klass");
inline const QString columnChanged = QStringLiteral("Ändrad");
inline const QString chooseStudent = QStringLiteral("Välj elev som ska tilldelas detta konto");
inline const QString chooseStudentHint = QStringLiteral("Enbart tillgänglig för lediga konton");
// Replaces chooseStudent on the same label once the account has a holder: "Kim" gives "Kontot är
// upptaget av Kim".
inline QString accountTakenBy(const QString &name)
{
    return QStringLiteral("Kontot är upptaget av ") + name;
}
inline const QString studentComboHint = QStringLiteral("Enbart tillgänglig för lediga elevkonton");
inline const QString issueButton = QStringLiteral("Elevens inloggningsuppgifter");
// LockField uses its hint both as the tooltip and as the accessible description, so the sentence
// has to make sense when read aloud by itself.
inline const QString lockHintTeacher =
    QStringLiteral("Skriv spärrkoden för att aktivera knapparna Byta och Frigöra");
inline const QString freeAccount = QStringLiteral("Frigör kontot från eleven");
inline const QString renewCode = QStringLiteral("Byt inloggningskod för kontot");
// The name goes in twice, as the holder of the account and, after the line break, as the subject
// of the consequence. It is joined with + and not through arg(), so a "%1" in a name stays plain
// text.
inline QString freeQuestionTeacher(const QString &name)
{
    return QStringLiteral("Vill du frigöra kontot som är tilldelat ") + name +
           QStringLiteral("? ") + QStringLiteral("\r\n") + name +
           QStringLiteral(" kommer inte kunna använda Orvia programmet, men finns fortfarande kvar "
                          "under Mina elever.");
}
// States the consequence before the teacher answers, because after a yes the old code and file may
// stop working even if the new secret then cannot be read back.
inline QString renewQuestionTeacher(const QString &name)
{
    return QStringLiteral("Vill du göra den befintliga inloggningen ogiltig för kontot som används "
                          "av ") +
           name + QStringLiteral("? Eleven behöver i så fall en ny kod eller fil.");
}
// Renewing the secret failed: the dialog would hand out credentials that no longer log in.
inline const QString renewFailed =
    QStringLiteral("Det gick inte att byta inloggningsuppgifterna för kontot. Inga nya uppgifter "
                   "har skapats.");

// The server renewed the secret but the account could not be read back.
inline const QString renewUnread = QStringLiteral(
    "Kontot har fått nya inloggningsuppgifter, men de kunde inte läsas in. De "
    "gamla gäller inte längre. Uppdatera listan och skapa sedan en ny kod eller fil.");

// "Elevens inloggningsuppgifter".
inline const QString issueTitle = QStringLiteral("Elevens inloggningsuppgifter");
inline const QString issueIntro = QStringLiteral(
    "Det finns två sätt för överlämning av inloggningsuppgifter till elever. Första alternativet "
    "är att skapa en kod som därefter skickas till eleven. Det går även att göra som tidigare "
    "genom att spara uppgifterna till en fil som sedan överlämnas till eleven.");
inline const QString createCode = QStringLiteral("Skapa kod");
inline const QString saveToFile = QStringLiteral("Spara till fil");
inline const QString copyText = QStringLiteral("Kopiera texten ovanför");
inline const QString close = QStringLiteral("Stäng");
inline const QString codeHeading = QStringLiteral("Orvia Programmen");
inline QString codeFor(const QString &name)
{
    return QStringLiteral("Aktiveringskod för ") + name + QStringLiteral(":");
}
// The name opens the sentence, so leading blanks would show; the administrator's page trims it
// first.
inline QString needsCopy(const QString &name)
{
    return name +
           QStringLiteral(" behöver få en kopia av inloggningsfilen för att kunna logga in på sin "
                          "dator.");
}
inline const QString noSoundStore =
    QStringLiteral("Ljudlagringen är inte tillgänglig, så ingen kod kan skapas. Spara "
                   "uppgifterna till en fil i stället.");

// "Lärare och Inloggningskonton" (the administrator's page).
inline const QString adminStudentsHeading = QStringLiteral("Inloggningskonton för elever");
inline const QString columnAccountGivenTo = QStringLiteral("Kontot tilldelat elev");
inline const QString columnManagedBy = QStringLiteral("Hanteras av lärare");
inline const QString managingTeacher = QStringLiteral("Lärare som hanterar detta inloggningskonto");
inline const QString managingTeacherHint =
    QStringLiteral("Det går att byta lärare för lediga elevkonton");
inline const QString teachersIssueNote =
    QStringLiteral("OBS! Respektive lärare ska i normala fall tilldela eleverna inloggningsfiler");
inline const QString columnName = QStringLiteral("Namn");
inline const QString columnOrgUnit = QStringLiteral("Org/Enhet");
inline const QString saveStudentFile = QStringLiteral("Spara elevens inloggningsfil");
inline const QString lockHintAdminStudents =
    QStringLiteral("Skriv spärrkoden för att aktivera knapparna Byta och Frigör");
// Speaks of a file where the teacher's renewCode speaks of a code: the administrator's page hands
// out credential files only.
inline const QString renewAccountFile = QStringLiteral("Byt inloggningsfil för kontot");
inline const QString teachersHeading = QStringLiteral("Lärare");
inline const QString userName = QStringLiteral("Användarnamn *");
inline const QString orgUnit = QStringLiteral("Org/enhet");
inline const QString email = QStringLiteral("E-post");
// The limit of three is written out here and also stands in the code, as kMinimumNameLength on the
// administrator's page and as a plain 3 in the dialog for a new teacher. The three have to change
// together.
inline const QString userNameNote =
    QStringLiteral("* Användarnamnet ska innehålla minst tre tecken");
inline const QString saveTeacher = QStringLiteral("Spara lärarens uppgifter");
inline const QString saveTeacherFile = QStringLiteral("Spara lärarens inloggningsfil");
// Names a single button, since the lock on the teacher side opens only the renewal; the student
// side's lock opens two.
inline const QString lockHintAdminTeacher =
    QStringLiteral("Skriv spärrkoden för att aktivera knappen Byta aktiveringsfil");
inline const QString renewTeacherFile = QStringLiteral("Byt inloggningsfil för läraren");
// The letter after "&" becomes the button's Alt shortcut. On the administrator's page N, A and T
// are taken by this text, retireTeacher and exportStudent, so another button there needs a
// different letter.
inline const QString newTeacher = QStringLiteral("&Ny lärare...");
inline const QString retireTeacher = QStringLiteral("&Avsluta lärare...");
inline const QString newTeacherCaption = QStringLiteral("Ny lärare");
// In a QLabel the "&" works as a shortcut only when the label has a buddy to move the focus to. N,
// O and E are used by the three labels of this dialog.
inline const QString newTeacherName = QStringLiteral("&Namn *");
inline const QString newTeacherUnit = QStringLiteral("&Org/enhet");
inline const QString newTeacherMail = QStringLiteral("&E-post");
inline const QString addTeacherButton = QStringLiteral("Lägg upp");
inline const QString cancelButton = QStringLiteral("Avbryt");
inline const QString exportStudent = QStringLiteral("&Ta ut elevens data...");
inline const QString exportFolderTitle = QStringLiteral("Välj mappen för elevens data");
// Gives "Elevdata Kim" followed by the day as yyyy-MM-dd, a form that sorts by time and holds no
// slash. A second export of the same student on the same day gets the same folder name.
inline QString exportFolderName(const QString &name, const QDate &day)
{
    return QStringLiteral("Elevdata %1 %2").arg(name, day.toString(Qt::ISODate));
}
// The three file names are part of the sentence and have to follow what the export writes. Both
// arguments go into one arg() call, so a "%2" inside the student's name is not taken for the place
// of the folder.
inline QString studentExported(const QString &name, const QString &folder)
{
    return QStringLiteral("Allt Orvia har sparat om %1 finns nu i mappen %2 (student.json, "
                          "README.md och results.pdf). Filerna innehåller personuppgifter: lämna "
                          "dem bara till eleven eller vårdnadshavaren.")
        .arg(name, folder);
}
inline QString teacherAdded(const QString &name)
{
    return QStringLiteral("%1 är upplagd med ett eget inloggningskonto. Spara lärarens "
                          "inloggningsfil och lämna den till läraren.")
        .arg(name);
}
// Asked before anything is sent; the server can still refuse after a yes, and then its own reason
// is shown.
inline QString retireQuestion(const QString &name)
{
    return QStringLiteral("Vill du avsluta %1? Läraren kan inte längre logga in och räknas inte "
                          "in i licensen. Övningarna läraren gjort finns kvar.")
        .arg(name);
}
// Used with 0 when the label is made and with the record count later: 12 gives "Antal: 12".
// QString::number puts in no thousands separator, so 1200 gives "Antal: 1200".
inline QString count(int n)
{
    return QStringLiteral("Antal: ") + QString::number(n);
}
inline QString renewQuestionAdminStudent(const QString &name)
{
    return QStringLiteral("Vill du göra den befintliga inloggningskoden- eller filen ogiltig för "
                          "kontot som används av ") +
           name + QStringLiteral("?");
}
// The promise that the teacher keeps the student matches the page, which empties only the
// account's anvid and leaves its managing teacher as it was.
inline QString freeQuestionAdmin(const QString &name)
{
    return QStringLiteral("Vill du frigöra kontot som är tilldelat ") + name +
           QStringLiteral("? ") + QStringLiteral("\r\n") +
           QStringLiteral("Eleven kommer inte att kunna logga in, ") +
           QStringLiteral("men läraren har fortfarande kvar eleven under Mina elever.");
}
inline QString renewQuestionAdminTeacher(const QString &name)
{
    return QStringLiteral("Vill du göra den befintliga inloggningsfilen ogiltig för kontot som "
                          "används av ") +
           name + QStringLiteral("?");
}
// The teacher record did not follow the login account: nothing may go to the wrong teacher.
inline const QString teacherNotFound =
    QStringLiteral("Lärarens uppgifter hittades inte. Uppdatera listan och försök igen.");

} // namespace orvia::texts::admin
