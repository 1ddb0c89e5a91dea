#pragma once

#include "cluster/panes/MessageGeneratorTexts.h"

#include <QWidget>

#include <array>

class QLineEdit;

namespace tallyburn {

class ClusterIncoming;
class SettingsStore;

// Eight test lines, each with a Send button, fed to slot 0's parser as if its node had sent
// them. The texts are read when the window is created and written back when it closes (and
// at shutdown, through saveTexts()).
class MessageGeneratorWindow : public QWidget {
    Q_OBJECT
public:
    MessageGeneratorWindow(SettingsStore& store, ClusterIncoming& slotZero, QWidget* parent = nullptr);

    // Shows the window, or raises it when it is already up.
    void present();
    void saveTexts();
    void send(int row);

Q_SIGNALS:
    // The operator closed the window: the configuration's Test box follows.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    MessageGeneratorTexts m_texts;
    std::array<QLineEdit*, MessageGeneratorTexts::kRows> m_boxes{};
    bool m_placed = false;
};

} // namespace tallyburn
