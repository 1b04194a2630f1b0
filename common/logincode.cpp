/*
 * Wraps short texts in enciphered letter codes, finds such codes in running text, and builds and
 * checks the file names and locations that go with them. encode frames the text with markers and
 * random padding and passes it to encipher; decipher and decode undo those two steps in reverse.
 * Both directions drive a fresh Pc1 byte by byte in the same order, because its state depends on
 * all preceding plaintext. Unreadable codes come back as nullopt, while a text too long to encode
 * throws.
 */
#include "common/logincode.h"

#include "common/checkvalue.h"
#include "common/error.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <array>
#include <cstdint>

namespace orvia {
namespace {

// The PC1 stream cipher with a 128-bit key; every value wraps at 16 bits.
class Pc1 {
public:
    // Takes the low byte of at most the first 15 characters, so later ones make no difference. The
    // bytes not filled stay zero, the sixteenth among them.
    explicit Pc1(const QString &key)
    {
        m_key.fill(0);
        for (int j = 0; j < 15 && j < key.size(); ++j)
            m_key[j] = static_cast<std::uint8_t>(key[j].unicode() & 0xFF);
    }
    ~Pc1()
    {
        // The key stays in memory no longer than the call.
        m_key.fill(0);
        m_x1a0.fill(0);
    }

    // Produces the 16-bit value for one byte of text. The order inside matters: each mix()
    // rewrites its slot, and the next slot is built from that rewritten value, so filling all
    // eight slots first would give a different stream.
    std::uint16_t keyStep()
    {
        m_x1a0[0] = static_cast<std::uint16_t>(m_key[0] * 256 + m_key[1]);
        std::uint16_t inter = mix();
        for (int j = 1; j <= 7; ++j) {
            m_x1a0[j] =
                static_cast<std::uint16_t>(m_x1a0[j - 1] ^ (m_key[2 * j] * 256 + m_key[2 * j + 1]));
            inter ^= mix();
        }
        // mix() advanced the index to 8; the next byte must start at slot 0 again.
        m_i = 0;
        return inter;
    }

    // Feeds the plaintext byte back into the whole key. Call it after keyStep and with the plain
    // byte in both directions, or the two sides drift apart from the next byte on.
    void mixKey(std::uint8_t c)
    {
        for (auto &k : m_key)
            k ^= c;
    }

private:
    // With s the slot's old value, the swaps amount to this, modulo 65536: the slot becomes s *
    // 20021 + 1, m_x1a2 becomes (m_x1a2 + m_i) * 20021 + s * 346 + the old m_si, and m_si becomes
    // s * 346. The result is the new slot XOR the new m_x1a2.
    std::uint16_t mix()
    {
        std::uint16_t dx = static_cast<std::uint16_t>(m_x1a2 + m_i);
        std::uint16_t ax = m_x1a0[m_i];
        std::uint16_t cx = 346;
        const std::uint16_t bx = 20021;
        std::swap(ax, m_si);
        std::swap(ax, dx);
        if (ax != 0)
            ax = static_cast<std::uint16_t>(ax * bx);
        std::swap(ax, cx);
        if (ax != 0) {
            ax = static_cast<std::uint16_t>(ax * m_si);
            cx = static_cast<std::uint16_t>(ax + cx);
        }
        std::swap(ax, m_si);
        ax = static_cast<std::uint16_t>(ax * bx);
        dx = static_cast<std::uint16_t>(cx + dx);
        ax = static_cast<std::uint16_t>(ax + 1);
        m_x1a2 = dx;
        m_x1a0[m_i] = ax;
        const std::uint16_t result = ax ^ dx;
        ++m_i;
        return result;
    }

    std::array<std::uint8_t, 16> m_key;
    std::array<std::uint16_t, 8> m_x1a0{};
    // Unlike the slots, which keyStep rebuilds from the key, this and m_si carry over from one
    // byte to the next, so deciphering cannot start in the middle.
    std::uint16_t m_x1a2 = 0;
    std::uint16_t m_si = 0;
    std::uint16_t m_i = 0;
};

// Folds both halves into one byte: 0x1234 gives 0x12 ^ 0x34 = 0x26.
std::uint8_t mask(std::uint16_t inter)
{
    return static_cast<std::uint8_t>((inter >> 8) ^ (inter & 0xFF));
}

// One to three characters with codes 33 to 125, as the upper bounds are exclusive. They can never
// equal the markers 0x02 and 0x03. Leading padding also changes the key state, so equal texts
// usually give different codes.
QByteArray padding()
{
    QByteArray p;
    const int length = QRandomGenerator::system()->bounded(1, 4);
    for (int i = 0; i < length; ++i)
        p.append(static_cast<char>(QRandomGenerator::system()->bounded(33, 126)));
    return p;
}

} // namespace

QString LoginCode::encipher(const QByteArray &plaintext, const QString &key)
{
    Pc1 pc1(key);
    QString letters;
    letters.reserve(plaintext.size() * 2 + 4);
    for (char ch : plaintext) {
        const auto c = static_cast<std::uint8_t>(ch);
        const std::uint16_t inter = pc1.keyStep();
        pc1.mixKey(c);
        const std::uint8_t e = c ^ mask(inter);
        // One letter per half byte, 'a' to 'p': 0x4F becomes "ep".
        letters.append(QLatin1Char(char('a' + (e >> 4))));
        letters.append(QLatin1Char(char('a' + (e & 0x0F))));
    }
    return QStringLiteral("==") + letters + QStringLiteral("==");
}

// Accepts a code with or without its "==" ends, but no blanks inside. A wrong key is not noticed
// here and just yields other bytes; decode catches most such cases by looking for the markers.
std::optional<QByteArray> LoginCode::decipher(const QString &code, const QString &key)
{
    qsizetype start = 0;
    while (start < code.size() && code[start] == QLatin1Char('='))
        ++start;
    qsizetype end = code.indexOf(QLatin1Char('='), start);
    if (end < 0)
        end = code.size();
    const QStringView letters = QStringView(code).mid(start, end - start);
    if (letters.isEmpty() || letters.size() % 2 != 0)
        return std::nullopt;
    Pc1 pc1(key);
    QByteArray plain;
    for (qsizetype n = 0; n < letters.size(); n += 2) {
        const int hi = letters[n].unicode() - 'a';
        const int lo = letters[n + 1].unicode() - 'a';
        if (hi < 0 || hi > 15 || lo < 0 || lo > 15)
            return std::nullopt;
        const std::uint16_t inter = pc1.keyStep();
        const auto c = static_cast<std::uint8_t>((hi * 16 + lo) ^ mask(inter));
        pc1.mixKey(c);
        plain.append(static_cast<char>(c));
    }
    return plain;
}

QString LoginCode::encode(const QString &text, const QString &key)
{
    QByteArray plain = padding();
    plain.append('\x02');
    // Keeps the low byte of each character, matching the Latin-1 reading in decode.
    for (QChar c : text)
        plain.append(static_cast<char>(c.unicode() & 0xFF));
    plain.append('\x03');
    plain.append(padding());
    // The limit applies to the whole frame, padding and both markers included.
    if (plain.size() > kMaxPlaintext)
        throw Error(QStringLiteral("Texten är för lång för en inloggningskod."));
    return encipher(plain, key);
}

std::optional<QString> LoginCode::decode(const QString &code, const QString &key)
{
    const auto plain = decipher(code, key);
    if (!plain)
        return std::nullopt;
    const qsizetype open = plain->indexOf('\x02');
    const qsizetype close = open < 0 ? -1 : plain->indexOf('\x03', open + 1);
    if (close < 0)
        return std::nullopt;
    // Markers at 2 and 6 give the three bytes 3 to 5. Adjacent markers give an empty text, which
    // is a valid result and not nullopt.
    return QString::fromLatin1(plain->mid(open + 1, close - open - 1));
}

LoginCode::InText LoginCode::findIn(const QString &text)
{
    // Whatever stands between two markers and is only code letters (and the line breaks of a
    // wrapped line) is a code; a code is longer than 15 characters, two letters a byte.
    static const QRegularExpression blanks(QStringLiteral("\\s"));
    static const QRegularExpression codeLetters(QStringLiteral("^[a-p]+$"));
    const QStringList pieces = text.split(QStringLiteral("=="));
    QStringList whole;
    bool partial = pieces.size() > 1;
    // The first and last pieces are skipped because they have a marker on one side only.
    for (qsizetype i = 1; i + 1 < pieces.size(); ++i) {
        QString letters = pieces[i];
        letters.remove(blanks);
        if (letters.isEmpty() || !codeLetters.match(letters).hasMatch())
            continue;
        // With the four '=' added, 10 letters make 14 and are passed over; 12 make 16 and count.
        if (letters.size() % 2 != 0 || letters.size() + 4 <= 15)
            continue;
        const QString code = QStringLiteral("==") + letters + QStringLiteral("==");
        // The same code quoted twice, even wrapped differently, still counts as one.
        if (!whole.contains(code))
            whole << code;
    }
    if (whole.size() == 1)
        return {Found::One, whole.first()};
    if (whole.size() > 1)
        return {Found::Several, {}};
    // A marker was seen but no usable code, as when the end was lost in copying.
    return {partial ? Found::Incomplete : Found::Nothing, {}};
}

QString LoginCode::codeFileName(const QString &loginid, const QString &guid)
{
    QString id;
    for (QChar c : loginid.trimmed()) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                           (c >= u'0' && c <= u'9') || c == u'-' || c == u'_';
        id += plain ? c : QChar(u'_');
    }
    return QStringLiteral("idf_") + id + u'_' + checkValueText(guid.trimmed()) +
           QStringLiteral(".idf");
}

// The container part has 3 to 63 characters, and a hyphen must be followed by a letter or digit,
// which rules out double and trailing hyphens. The file name may contain dots but not start with
// one, and ".." is refused separately because the pattern alone would allow it.
bool LoginCode::isValidLocation(const QString &location)
{
    // A container name as the store allows it, one "/", and a file name without any path.
    static const QRegularExpression pattern(QStringLiteral(
        "^[a-z0-9](?:[a-z0-9]|-(?=[a-z0-9])){2,62}/[A-Za-z0-9_][A-Za-z0-9_.-]{0,200}$"));
    return pattern.match(location).hasMatch() && !location.contains(QLatin1String(".."));
}

} // namespace orvia
