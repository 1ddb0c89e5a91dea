#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace tallyburn {

// The texts a cluster connection shows the operator or sends to a node, as pure functions of
// their inputs so that each can be checked on its own.
namespace clustertext {

// The window's caption until it is first updated.
inline constexpr char kInitialCaption[] = "DX Cluster";
inline constexpr char kIllegalPort[] = "Illegal Telnet Port";

struct CaptionInputs {
    QString slotCaption;       // the slot's caption setting, as typed
    QDateTime utcNow;          // current UTC date and time
    QString version;           // major.minor.revision
    QString stateName;         // socketStateName of the connection's socket
    bool errorsLogged = false; // something reached the error log during this run
    QString programFolder;     // where ErrorLog.txt lives
    QLocale locale;            // month abbreviations
};

// "<caption> @ 05 Mar 24  1307Z [Tallyburn 0.1.0: connected] " ("@ " alone for an empty
// caption), followed by ">>> Check error log in <folder>/ErrorLog.txt" once anything has
// been logged. The month is abbreviated in the locale's language, as the error log's time
// stamps are.
QString caption(const CaptionInputs& in);

// "Can't connect while connection state is <name>"
QString cantConnect(const QString& stateName);

// The receive-pane line for a socket error: "Network Error - <description> @ 05-Mar-2024 1307"
// followed by CR LF. There is no Winsock here to name; the qualified names logged for the
// same failures keep theirs.
QString socketErrorLine(const QString& description, const QDateTime& utcNow, const QLocale& locale);

// The receive-pane line when the node closes the link: "Connection closed by <host> @
// 05-Mar-2024 1307" followed by CR LF.
QString linkClosedLine(const QString& host, const QDateTime& utcNow, const QLocale& locale);
// The receive-pane line when a link that went down is up again: "Connected again to <host> @
// 05-Mar-2024 1308" followed by CR LF.
QString reconnectedLine(const QString& host, const QDateTime& utcNow, const QLocale& locale);

// "TelnetCluster<slot> Username" / " Password" / " Cmd": how login expansion errors name
// the field that failed.
QString usernameParameter(int slot);
QString passwordParameter(int slot);
QString commandParameter(int slot);

// "DX <kHz with one decimal> <callsign text>". The decimal point is always ".": the node
// parses the command, whatever language the operator's desktop speaks.
QString outgoingSpotCommand(double frequencyKHz, const QString& callsignText);

} // namespace clustertext
} // namespace tallyburn
