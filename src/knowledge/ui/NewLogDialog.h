#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace tallyburn {

class LogDatabaseModule;

// Brinmark switched to another log than the one followed here: the operator chooses which
// one the award annotation reads. Modeless, so the spots keep coming while it waits; until
// an answer nothing changes. It deletes itself once answered or closed. A plain window
// rather than a QDialog, so that Escape does not answer it for the operator.
class NewLogDialog final : public QWidget {
    Q_OBJECT
public:
    NewLogDialog(LogDatabaseModule& log, const QString& currentPathname, const QString& pendingPathname,
                 QWidget* parent = nullptr);

    // A newer announcement while the window is still up replaces the pathnames it shows.
    void showPathnames(const QString& currentPathname, const QString& pendingPathname);

    // Answers every choice the log module asks for with this window, one at a time, in front
    // of `parent` (the main window).
    static void answerChoicesOf(LogDatabaseModule& log, QWidget* parent);

private:
    void onBrinmark();

    LogDatabaseModule& m_log;
    QLabel* m_current;
    QLabel* m_pending;
    QPushButton* m_currentLogButton;
    QPushButton* m_newLogButton;
};

} // namespace tallyburn
