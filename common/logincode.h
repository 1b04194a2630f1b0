#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace orvia {

// Login codes: the location of a credential file in the sound store, enciphered with the
// installation's 15-character key as "==" + letters "a".."p" (two per byte) + "==".
class LoginCode {
public:
    static constexpr int kMaxPlaintext = 500;

    // Each call wraps the text in fresh random padding, so one text gives many codes.
    static QString encode(const QString &text, const QString &key);
    // The text between the markers, or nothing when the code is malformed.
    static std::optional<QString> decode(const QString &code, const QString &key);

    // The file a code names for an account: "idf_" + login id + "_" + check value of the
    // secret + ".idf"; a login id's characters outside letters, digits, "_" and "-" become "_".
    static QString codeFileName(const QString &loginid, const QString &guid);
    // A location a code may name: a container name, "/", and a plain file name.
    static bool isValidLocation(const QString &location);

    // What a pasted text holds: one code (also when it stands there twice, or is wrapped over
    // lines), none, a code that is not whole, or several codes.
    enum class Found { Nothing, One, Incomplete, Several };
    struct InText {
        Found found = Found::Nothing;
        QString code; // "==" + letters + "==" when one was found
    };
    static InText findIn(const QString &text);

    // The cipher itself, for a given plaintext (tests give fixed padding).
    static QString encipher(const QByteArray &plaintext, const QString &key);
    static std::optional<QByteArray> decipher(const QString &code, const QString &key);
};

} // namespace orvia
