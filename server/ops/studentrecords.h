#pragma once

#include "server/db/database.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace orvia::server {

// Everything the system holds about one student, for the school's answer to a request for it
// and for erasing it: the details, the login accounts they hold (without secrets), messages
// both ways, the to-do list, every result log with its answers and their error categories,
// the display and presentation settings and the speech settings rows made under their login,
// and the sessions they had.
class StudentRecords {
public:
    // Throws unless `studentId` is a student's account.
    StudentRecords(Database &database, int studentId);

    int id() const { return m_id; }
    QString name() const { return m_name; }

    // As JSON, grouped as the README of an export describes.
    QJsonObject collect();

    struct Erased {
        qint64 rows = 0;       // rows deleted
        int loginAccounts = 0; // login accounts freed (new id and secret, no holder)
        QStringList codeFiles; // "container/name" of login code files to remove
    };
    // Removes the student and every row about them in one transaction; the login accounts they
    // held go back to the school under a new login id and secret, so that nothing links them
    // to the student and their credential files and codes no longer log in. The files behind the
    // codes are listed for the caller to remove from the blob store once the transaction is
    // committed.
    Erased erase();

private:
    Database &m_database;
    int m_id;
    QString m_name;
};

} // namespace orvia::server
