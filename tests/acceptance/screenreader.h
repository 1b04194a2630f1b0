#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace orvia::schoolday {

// A screen reader's view of this program, read from outside through AT-SPI by
// tests/accessibility/reader.py (the program runs with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 in a
// D-Bus session of its own). look() reads every window on screen now and keeps what a reader
// could not name; the window's events go on meanwhile, since they answer the reader.
class ScreenReader {
public:
    // Reads the windows as they are; `where` says what the person had open, for the report.
    void look(const QString &where);
    // One line per unnamed object: where, window, path and role; each object once.
    QStringList unnamed() const { return m_unnamed; }
    // How many looks were taken, and how many objects the reader could act on in them.
    int looks() const { return m_looks; }

private:
    QStringList m_unnamed;
    QSet<QString> m_seen;
    int m_looks = 0;
};

} // namespace orvia::schoolday
