#pragma once

class QFileDialog;

namespace orvia::ui {

// Qt's own file dialog made fit for the program's people before it opens: large enough to read
// (inside the screen), and its date column wide enough for a whole date and time in the
// computer's locale ("2027-01-02 14:40" was cut to "2027-0… 14:40").
void fitFileDialog(QFileDialog &dialog);

} // namespace orvia::ui
