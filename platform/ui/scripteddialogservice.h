#pragma once

#include "platform/ui/dialogservice.h"

#include <QList>
#include <QQueue>

#include <functional>

namespace orvia::ui {

// Records every dialog and answers questions from a queue. A question with no queued answer
// is a test failure: it throws, so an unexpected question cannot pass unnoticed.
class ScriptedDialogService final : public DialogService {
public:
    enum class Kind { Question, Notice, Error };
    struct Shown {
        Kind kind;
        DialogIcon icon;
        QString text;
    };

    void answerNext(bool yes) { m_answers.enqueue({yes, {}}); }
    // The same, with `meanwhile` run while the question shows (a server comes back, say).
    void answerNext(bool yes, std::function<void()> meanwhile)
    {
        m_answers.enqueue({yes, std::move(meanwhile)});
    }

    bool askYesNo(const QString &text, DialogIcon icon) override;
    void notify(const QString &text, DialogIcon icon) override;
    void showError(const QString &message) override;

    const QList<Shown> &shown() const { return m_shown; }
    QStringList texts() const;
    qsizetype pendingAnswers() const { return m_answers.size(); }
    void clear() { m_shown.clear(); }

private:
    struct Answer {
        bool yes;
        std::function<void()> meanwhile;
    };
    QList<Shown> m_shown;
    QQueue<Answer> m_answers;
};

} // namespace orvia::ui
