#pragma once

#include <QObject>
#include <QString>

class QLabel;
class QWidget;

namespace orvia::ui {

// Names a control for screen readers, with a description where the name alone does not tell.
void nameFor(QWidget *control, const QString &name, const QString &description = {});

// Ties a field to the label written beside it: the label's words (without a trailing colon)
// name the field for a reader, and the label's underlined letter, if it has one, takes the
// keyboard there. Without this a field took the title of the box around it as its name.
void labelFor(QLabel *label, QWidget *field);

// Names, as they show, the controls nobody named: a button that shows only a picture by its
// tooltip, a text field by the hint it shows while empty, a grid or list by the tooltip it has.
// What a page names itself always stands. Installed on the application once.
class AccessibleNames final : public QObject {
    Q_OBJECT
public:
    explicit AccessibleNames(QObject *parent = nullptr);
    ~AccessibleNames() override;

    // The name a reader would otherwise lack for `control`; empty when it has one or none can
    // be found.
    static QString fallbackName(const QWidget *control);

private:
    static QString hintOf(const QWidget *control);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace orvia::ui
