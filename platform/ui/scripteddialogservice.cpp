/*
 * Stands in for the user: calls are logged in order and questions take their answers first in,
 * first out, without opening a window.
 */
#include "platform/ui/scripteddialogservice.h"

#include <stdexcept>

namespace orvia::ui {

bool ScriptedDialogService::askYesNo(const QString &text, DialogIcon icon)
{
    // Logged before the check, so an unexpected question is still in the list after the throw.
    m_shown.append({Kind::Question, icon, text});
    if (m_answers.isEmpty())
        throw std::logic_error("unexpected question: " + text.toStdString());
    // Taken off the queue before the callback runs, so a question asked inside it gets the next
    // answer.
    const Answer answer = m_answers.dequeue();
    if (answer.meanwhile)
        answer.meanwhile();
    return answer.yes;
}

void ScriptedDialogService::notify(const QString &text, DialogIcon icon)
{
    m_shown.append({Kind::Notice, icon, text});
}

void ScriptedDialogService::showError(const QString &message)
{
    m_shown.append({Kind::Error, DialogIcon::Error, message});
}

QStringList ScriptedDialogService::texts() const
{
    QStringList result;
    for (const Shown &s : m_shown)
        result.append(s.text);
    return result;
}

} // namespace orvia::ui
