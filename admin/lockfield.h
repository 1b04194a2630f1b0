#pragma once

#include <QLineEdit>

#include <functional>

namespace orvia::admin {

// The masked field that takes the lock code: each character shows as "X", and `unlocked`
// reports on every change whether the text is exactly the lock code.
class LockField : public QLineEdit {
    Q_OBJECT
public:
    LockField(QString lockCode, const QString &hint, QWidget *parent = nullptr);

Q_SIGNALS:
    void unlockedChanged(bool unlocked);

private:
    QString m_lockCode;
};

} // namespace orvia::admin
