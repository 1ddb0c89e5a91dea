#pragma once

#include <QMainWindow>

class QLabel;
class QTableView;

namespace tallyburn {

class Session;

// The main window: for now the grid of the spot database and a caption with the clock;
// the full operator's desk grows around it.
class SpotDatabaseUI : public QMainWindow {
    Q_OBJECT
public:
    explicit SpotDatabaseUI(Session& session, QWidget* parent = nullptr);

    QTableView* grid() const { return m_grid; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void updateMainCaption();

    Session& m_session;
    QTableView* m_grid;
};

} // namespace tallyburn
