#pragma once

#include "teacher/books/bookfiledialogs.h"

#include <QQueue>

namespace orvia::testing {

// File choices answered from queues; an empty answer stands for "Avbryt".
class ScriptedBookFiles final : public books::BookFileDialogs {
public:
    QQueue<QString> toOpen;
    QQueue<QString> toSave;
    QStringList folders; // where each dialog started

    QString chooseBookToOpen(const QString &folder) override
    {
        folders.append(folder);
        return toOpen.isEmpty() ? QString() : toOpen.dequeue();
    }
    QString chooseBookToSave(const QString &folder, const QString &fileName) override
    {
        folders.append(folder + QLatin1Char('|') + fileName);
        return toSave.isEmpty() ? QString() : toSave.dequeue();
    }
};

} // namespace orvia::testing
