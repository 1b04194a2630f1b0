#pragma once

#include "common/credentials.h"
#include "server/db/database.h"

#include <QDate>
#include <QString>

#include <optional>

namespace orvia::server {

struct LoginAccount {
    int id = 0;
    QString loginId;
    QString guid;
};

// What an operator does to set a school up: organisations, accounts, login accounts and the
// credential records to hand out. Used by the command line and by the demonstration data.
class Accounts {
public:
    explicit Accounts(Database &database) : m_database(database) {}

    // teachers: how many teachers the licence is for (none: no limit).
    void addOrganisation(int licid, const QString &name, const QString &town,
                         const std::optional<QDate> &validUntil = std::nullopt,
                         std::optional<int> teachers = std::nullopt);
    // role: 0 student, 1 teacher, 2 administrator; teacherId is a student's responsible teacher.
    int addAccount(int licid, int role, const QString &name,
                   std::optional<int> teacherId = std::nullopt, const QString &orgavd = {});
    // A login account; holder is the account that logs in with it (none: free to give out).
    LoginAccount addLoginAccount(int licid, std::optional<int> holder,
                                 std::optional<int> managingTeacher, const QString &description,
                                 const QString &loginId = {});
    // Throws orvia::Error when the login id is unknown or not given to anyone.
    Credential credentialFor(const QString &loginId, int issuedBy = 0);

    static QString newSecret();
    static QString newLoginId();

private:
    Database &m_database;
};

} // namespace orvia::server
