#pragma once

#include "platform/dataset/reconcile.h"

#include <QQueue>
#include <QWidget>

#include <optional>

namespace orvia::ui {

// The standard "Update Error" dialog for a row the server refused: shows the message and the
// row, and lets the user choose what to do with the change. No answer (closing the dialog)
// aborts the apply.
class ReconcileDialog {
public:
    virtual ~ReconcileDialog() = default;
    virtual std::optional<dataset::ReconcileAction>
    choose(const dataset::ReconcileError &error) = 0;
};

class StandardReconcileDialog final : public ReconcileDialog {
public:
    explicit StandardReconcileDialog(QWidget *parent = nullptr) : m_parent(parent) {}
    std::optional<dataset::ReconcileAction> choose(const dataset::ReconcileError &error) override;

private:
    QWidget *m_parent;
};

// Answers from a queue and records the messages it was shown.
class ScriptedReconcileDialog final : public ReconcileDialog {
public:
    void answerNext(std::optional<dataset::ReconcileAction> action) { m_answers.enqueue(action); }
    std::optional<dataset::ReconcileAction> choose(const dataset::ReconcileError &error) override
    {
        m_messages.append(error.message);
        return m_answers.isEmpty() ? std::nullopt : m_answers.dequeue();
    }
    const QStringList &messages() const { return m_messages; }

private:
    QQueue<std::optional<dataset::ReconcileAction>> m_answers;
    QStringList m_messages;
};

} // namespace orvia::ui
