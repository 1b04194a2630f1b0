/*
 * Adds document details to a finished PDF without rewriting what is there. It reads the last
 * trailer for the object count, the root and the old cross-reference offset, then appends a new
 * object, a one-entry cross-reference section and a trailer that points back to the old one.
 * Offsets are counted from the start of the file, so the pieces must be built in the order they
 * are written.
 */
#include "platform/report/pdfinfo.h"

#include "common/error.h"

#include <QFile>
#include <QRegularExpression>

namespace orvia::report {

namespace {

// A PDF text string in UTF-16BE, so any character survives.
QByteArray pdfText(const QString &text)
{
    QByteArray hex = "<FEFF";
    // Each UTF-16 unit takes exactly four hex digits: "A" becomes 0041, and a character outside
    // the basic plane comes out as its two surrogates.
    for (const QChar c : text)
        hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex + '>';
}

[[noreturn]] void notOurs(const QString &path)
{
    throw Error(
        QStringLiteral("Filen %1 kunde inte kompletteras med dokumentuppgifter.").arg(path));
}

} // namespace

void addDocumentInfo(const QString &path, const DocumentInfo &info)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        notOurs(path);
    const QByteArray pdf = file.readAll();
    // The last trailer is the one in force if the file has been updated before.
    const qsizetype trailerAt = pdf.lastIndexOf("trailer");
    if (trailerAt < 0)
        notOurs(path);
    const QString trailer = QString::fromLatin1(pdf.mid(trailerAt));
    const auto size = QRegularExpression(QStringLiteral("/Size\\s+(\\d+)")).match(trailer);
    const auto root =
        QRegularExpression(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)")).match(trailer);
    const auto start = QRegularExpression(QStringLiteral("startxref\\s+(\\d+)")).match(trailer);
    if (!size.hasMatch() || !root.hasMatch() || !start.hasMatch())
        notOurs(path);

    // Objects are numbered from 0 to Size - 1, so Size is the first free number: with /Size 12 the
    // new object is 12 and the new /Size 13.
    const int object = size.captured(1).toInt();
    QByteArray update;
    if (!pdf.endsWith('\n'))
        update += '\n';
    const qsizetype objectAt = pdf.size() + update.size();
    update += QByteArray::number(object) + " 0 obj\n<<\n/Title " + pdfText(info.title) +
              "\n/Author " + pdfText(info.author) + "\n/Subject " + pdfText(info.subject) +
              "\n/Creator " + pdfText(QStringLiteral("Orvia")) + "\n>>\nendobj\n";
    const qsizetype xrefAt = pdf.size() + update.size();
    // An entry must be exactly 20 bytes, hence the ten-digit offset and the space before the line
    // end.
    update += "xref\n" + QByteArray::number(object) + " 1\n" +
              QByteArray::number(objectAt).rightJustified(10, '0') + " 00000 n \n";
    update += "trailer\n<<\n/Size " + QByteArray::number(object + 1) + "\n/Root " +
              root.captured(1).toLatin1() + "\n/Info " + QByteArray::number(object) +
              " 0 R\n/Prev " + start.captured(1).toLatin1() + "\n>>\nstartxref\n" +
              QByteArray::number(xrefAt) + "\n%%EOF\n";
    // Reading everything left the position at the end of the file, so this write appends.
    if (file.write(update) != update.size())
        notOurs(path);
}

} // namespace orvia::report
