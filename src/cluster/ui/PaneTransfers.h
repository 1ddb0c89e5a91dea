#pragma once

#include "config/SettingsKeys.h"

#include <QString>

class QWidget;

namespace tallyburn {

class ErrorLog;
class FileChooser;
class KeyboardPane;
class ReceivePane;
class SettingsStore;
class TransferPump;
class UserMessages;

// What a terminal window's pane menu moves between its panes and the outside: the receive
// pane saved to a text file, the clipboard or a file typed into the transmit pane by the
// window's pump. The chosen folders are remembered under the window's keys, and failures
// logged under its module's name. The window sends each line the pump ends.
class PaneTransfers {
public:
    struct Services {
        SettingsStore& settings;
        FileChooser& files;
        ErrorLog& errorLog;
        UserMessages& messages;
    };
    struct Keys {
        Setting saveFolder;
        Setting transmitFolder;
        QString errorModule; // the module part of the error log's qualified names
    };

    PaneTransfers(QWidget& window, ReceivePane& receivePane, KeyboardPane& transmitPane, TransferPump& pump,
                  const Services& services, Keys keys);

    void saveFile();
    void transmitClipboard();
    void transmitFile();

private:
    void logFileError(const QString& procedure, const QString& description);

    QWidget& m_window;
    ReceivePane& m_receivePane;
    KeyboardPane& m_transmitPane;
    TransferPump& m_pump;
    Services m_services;
    Keys m_keys;
};

} // namespace tallyburn
