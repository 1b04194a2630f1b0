#pragma once

#include <QDialog>
#include <QString>

#include <optional>

class QLineEdit;
class QPushButton;

namespace orvia::admin {

struct NewTeacher {
    QString name, unit, email;
};

// "Ny lärare": the name (at least three characters), organisation unit and e-mail of a teacher
// the administrator adds.
class NewTeacherDialog final : public QDialog {
    Q_OBJECT
public:
    explicit NewTeacherDialog(QWidget *parent = nullptr);

    NewTeacher teacher() const;
    QLineEdit *nameEdit() const { return m_name; }
    QPushButton *addButton() const { return m_add; }

    // Asks; nothing when the administrator cancels.
    static std::optional<NewTeacher> ask(QWidget *parent);

private:
    QLineEdit *m_name;
    QLineEdit *m_unit;
    QLineEdit *m_email;
    QPushButton *m_add;
};

} // namespace orvia::admin
