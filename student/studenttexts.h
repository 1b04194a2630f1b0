/*
 * Gathers the Swedish texts of the student's pages and dialogs as inline constants, so that the
 * sources including them share one object for each. An ampersand in a caption marks the next
 * letter as its Alt shortcut. Some lists are used by position, so their order matters as much as
 * their words.
 */
#pragma once

#include <QString>

// Texts of the student's pages and dialogs.
namespace orvia::texts::student {

// The to-do page.
inline const QString chooseExercise = QStringLiteral("Välj övning att göra");
inline const QString messagesHeading = QStringLiteral("Meddelande <>");
inline const QString newMessageHint = QStringLiteral("Skriva nytt meddelande");
// What screen readers say of controls whose label does not tell (our words).
inline const QString messagesName = QStringLiteral("Meddelanden mellan dig och din lärare");
inline const QString sendHint = QStringLiteral("Skicka meddelande");
// Promises that the typed text is kept, so code showing this must not clear the input after a
// failed send.
inline const QString sendFailed =
    QStringLiteral("Meddelandet kunde inte skickas. Texten finns kvar, försök igen senare.");
inline const QString restoreHint = QStringLiteral("Återställ alla inställningar");
inline const QString settingsHeading = QStringLiteral("Inställningar vid träning");
inline const QString speechSettings =
    QStringLiteral("Inställningar för talsyntes och inspelat tal");
inline const QString shuffle = QStringLiteral("Övningsorden ska presenteras i slumpvis ordning");
inline const QString partsPerStep = QStringLiteral("Antal orddelar som ska visas samtidigt");
inline const QString startWith = QStringLiteral("Börja med:");
inline const QString pressQuestion = QStringLiteral("Hur mycket tidspress vill du ha?");
inline const QString between = QStringLiteral("<>");
inline const QString testTime = QStringLiteral("Testa tid");
inline const QString fontsGroup = QStringLiteral("Bakgrundsfärg och Typsnitt ");
inline const QString font1 = QStringLiteral("Typsnitt 1");
inline const QString font2 = QStringLiteral("Typsnitt 2");
inline const QString background = QStringLiteral("Bakgrund");
inline const QString backgroundHint = QStringLiteral("Färg på bakgrund under träning.");
// The two font hints divide the word parts by odd and even number, so they must be changed
// together.
inline const QString font1Hint =
    QStringLiteral("Typsnitt för gula övningar samt orddelarna 1, 3, 5 och 7 i blåa övningar.");
inline const QString font2Hint =
    QStringLiteral("Typsnitt för orddelarna 2, 4, 6 och 8 i blåa övningar.");
// Our words: the readability of the word panel beside the colour settings.
inline const QString readabilityButton = QStringLiteral("&Läsbarhet...");
inline const QString readabilityHint =
    QStringLiteral("Bokstavsavstånd, radavstånd och hög kontrast under träning.");
// The ampersand makes U the shortcut, which the hint below spells out as Alt+U; change both
// together.
inline const QString readAloud = QStringLiteral("Läs &upp");
// Matches messageToReadAloud(): the selected row if there is one, otherwise the newest message the
// user didn't write.
inline const QString readAloudHint =
    QStringLiteral("Läser upp det valda meddelandet, eller det senaste från läraren (Alt+U).");
inline const QString readability = QStringLiteral("Läsbarhet");
// The captions in this dialog use B, R and K as shortcuts; a new one needs a letter that isn't
// taken.
inline const QString letterSpacing = QStringLiteral("&Bokstavsavstånd:");
inline const QString lineSpacing = QStringLiteral("&Radavstånd:");
inline const QString contrast = QStringLiteral("&Kontrast:");
// The readability dialog casts the chosen index to WordPanelLook::Contrast, so the position
// carries the meaning: 0 is own colours, 1 black on white, 2 white on black. Reordering the texts
// would make a choice apply another contrast.
inline const QStringList contrastChoices{QStringLiteral("Egna färger"),
                                         QStringLiteral("Hög kontrast: svart på vitt"),
                                         QStringLiteral("Hög kontrast: vitt på svart")};
inline const QString readabilitySample = QStringLiteral("Exempel");
// The sample shows the first and last entries as its two lines. An entry added between them
// wouldn't appear, and an empty list would break first() and last().
inline const QStringList readabilityLines{QStringLiteral("sommar vatten klocka"),
                                          QStringLiteral("hus katt skriva")};
inline const QString font1Prefix = QStringLiteral("1: ");
inline const QString font2Prefix = QStringLiteral("2: ");
inline const QString startTraining = QStringLiteral("Starta träning");
// The prefix ends with a space and the suffix has none, so a title put between them reads as
// "Starta - Title..".
inline const QString startPrefix = QStringLiteral("Starta - ");
inline const QString startSuffix = QStringLiteral("..");
inline const QString nothingToStart = QStringLiteral("Ingen övning att starta.");
inline const QString columnOrder = QStringLiteral("Ordning");
inline const QString columnProgram = QStringLiteral("-");
inline const QString columnTitle = QStringLiteral("Rubrik");

// The display-time tester.
inline const QString timeTestCaption = QStringLiteral("Visa tidval");
inline const QString timeTestStart = QStringLiteral(".");
// Together the pieces spell "millisekunder", which gives the tester a word divided into four
// parts.
inline const QStringList timeTestPieces{QStringLiteral("milli"), QStringLiteral("sek"),
                                        QStringLiteral("und"), QStringLiteral("er")};

// The user details dialog.
inline const QString detailsCaption = QStringLiteral("Mina användaruppgifter");
inline const QString detailsName = QStringLiteral("Användarnamn *");
inline const QString detailsClass = QStringLiteral("Avdelning/Klass");
inline const QString detailsEmail = QStringLiteral("E-post");
inline const QString detailsBirthYear = QStringLiteral("Födelseår");
inline const QString detailsTeacherId = QStringLiteral("Mitt Lärar-ID:");
// The asterisk refers to the one in detailsName. The minimum of three characters is only stated
// here, so it must agree with the check on the name.
inline const QString detailsNote =
    QStringLiteral("* Enda obligatoriska uppgiften, minst tre tecken");
// The trailing space separates the caption from a value appended to it.
inline const QString detailsCreated = QStringLiteral(" Användarkontot skapat: ");
inline const QString ok = QStringLiteral("OK");
// The readability dialog writes its own "Avbryt", so changing this text doesn't change that
// button.
inline const QString cancel = QStringLiteral("Avbryt");
// Ends with a line break so that a reason can follow on its own line.
inline const QString detailsNotSaved = QStringLiteral("Dina uppgifter kunde inte sparas:\r\n");

} // namespace orvia::texts::student
