#pragma once

#include "cluster/panes/ClickedLine.h"

#include <QObject>
#include <QString>

#include <functional>

namespace tallyburn {

class BandModeTable;
class SiblingLinks;

// Carries out what a double-clicked pane line asks for. One object serves all four cluster
// windows; the main window follows callsignSelected into its callsign box.
class ClickedLineDispatcher : public QObject {
    Q_OBJECT
public:
    // Sends one line to the slot's node, without an echo in the pane.
    using SendToNode = std::function<void(const QString& line)>;

    ClickedLineDispatcher(const BandModeTable& bands, SiblingLinks& siblings, QObject* parent = nullptr);

    void perform(const ClickedLineAction& action, const SendToNode& sendToNode);

Q_SIGNALS:
    // A station was picked in a pane: for the main window's callsign box.
    void callsignSelected(const QString& callsign);

private:
    const BandModeTable& m_bands;
    SiblingLinks& m_siblings;
};

} // namespace tallyburn
