#pragma once

#include <QString>

namespace tallyburn {

// One value of the settings store: where it lives and what a read gives when it is absent.
struct Setting {
    QString application;
    QString section;
    QString key;
    QString defaultValue;
    bool secret = false; // a password: kept protected, never in the file as plain text
};

// Every value this program reads or writes in the settings store, with its default, in one
// place. Keys are written here in the capitalisation of the suite's documentation; the store
// folds the case. Indexed keys take their index (BandFilter0 ... BandFilter16); values whose
// default is "the window's current value" or depends on the program folder take it as an
// argument.
namespace settings {

inline const QString kApplication = QStringLiteral("Tallyburn");
inline const QString kPrefixDisplayApplication = QStringLiteral("Orlinde");
inline const QString kLoggingApplication = QStringLiteral("Brinmark");

// The password of the public IRC spotting server's registration; not a secret of the
// operator, but stored protected like every password once it is saved.
inline const QString kFactoryIrcPassword = QStringLiteral("lanmor");

// "General"
Setting callsign();
Setting operatorLocation();
Setting helpBrowser();
// what: "Left", "Top", "Height", "Width" or "WindowState". Left and Top default to "-1".
Setting clusterWindowGeometry(const QString& what, int slot, const QString& currentValue);
Setting ircWindowGeometry(const QString& what, const QString& currentValue);
Setting macroWindowPosition(const QString& what); // "Left" or "Top"

// "Spot"
Setting spotDatabasePathname(const QString& programFolder);
Setting spotDatabaseDirectory(const QString& programFolder);
Setting spotAgeConstraint();
Setting spotCombinationTimeConstraint();
Setting spotCombinationFreqConstraint();
Setting freqFilterRange();
Setting bandFilter(int index);   // 0..16
Setting modeFilter(int index);   // 0..9
Setting originFilter(int index); // 0..8, the OriginArea
Setting spotColumnWidth(int column, const QString& fieldWidth);
Setting spotFieldOrder(int column);
// "GridColumns": the grid columns the operator hid, as field names separated by commas.
Setting gridHiddenColumns();
Setting propagation(const QString& what); // "WWVSFI", "WWVA", "WWVK", "WWVTime", "WWVSource"
Setting spotPaneColor(int index);         // 0..2
Setting configWindowPosition(const QString& what);

// "BandMap": the bands the band map shows (band filter labels separated by commas; empty:
// the bands of the band filter), the minutes after which a call is drawn faint, and whether
// the window was open when the last run ended.
Setting bandMapBands();
Setting bandMapFadeMinutes();
Setting bandMapOpen();

// "Display"
Setting showTooltips();
Setting showSlashedZero();
Setting clusterSaveFileDirectory(int slot);
Setting clusterTransmitFileDirectory(int slot);
// what: "KeyboardColor", "KeyboardBackgroundColor", "KeyboardFontName", "KeyboardFontSize",
// "KeyboardFontBold", "KeyboardFontItalic", "PaneFontName", "PaneFontSize", "PaneFontBold",
// "PaneFontItalic". The transmit pane's colours default to blue text on white.
Setting clusterPaneStyle(const QString& what);
Setting clusterPaneColor(int index); // 0..5

// "IRCDisplay"
Setting ircSaveFileDirectory();
Setting ircTransmitFileDirectory();
Setting ircPaneStyle(const QString& what);
Setting ircPaneColor(int index); // 0..5

// "Cluster"
Setting clusterEnabled(int slot);
Setting clusterAutoConnect(int slot);
Setting clusterHost(int slot);
Setting clusterPort(int slot);
Setting clusterCaption(int slot);
Setting clusterUsername(int slot);
Setting clusterPassword(int slot);
Setting clusterHostCmd(int slot);
Setting clusterOutgoingSpots();
Setting clusterWcyPropagation(); // WCY bulletins update the propagation frame
Setting ircEnabled();
Setting ircAutoConnect();
Setting ircHost();
Setting ircChannel();
Setting ircCaption();
Setting ircUsername();
Setting ircFirstName();
Setting ircPassword();
// The link to the IRC server over TLS, verified against the system's certificates.
Setting ircUseTls();
// The relay bots' nicks, separated by blanks, and the bot station's callsign whose first
// four characters mark a relay under a numbered nick.
Setting ircBotNicks();
Setting ircBotCallsign();

// "WebServer"
Setting webSpotCount();
Setting webRefreshInterval();
Setting webServerPort();

// "Macros", "MessageGenerator"
Setting macroTitle(int index);       // 0..15
Setting macroContent(int index);     // 0..15
Setting generatorMessage(int index); // 0..7

// "Windows": form name + "Left", "Top", "Width", "Height" or "WindowState".
Setting windowGeometry(const QString& formName, const QString& what, const QString& currentValue);

// "DXCC": where an operator whose DXCC database is missing can get a new one, quoted in
// the terminating message.
Setting dxccDatabaseDownloadLocation();

// "Transceiver": where the radio is read and tuned. Source is "none", "sibling" (the suite's
// transceiver program) or "rigctld" (Hamlib's daemon at RigctldHost:RigctldPort).
Setting transceiverSource();
Setting rigctldHost();
Setting rigctldPort();

// Values owned by sibling programs.
Setting dxccDatabasePathname(const QString& programFolder);
Setting logPathname();
Setting award(const QString& bandOrModeFamily);
// "1": the RTTY award is the digital one, which counts every data mode, so MFSK and PSK
// count as RTTY. Beside the award settings, though only this program reads it.
Setting awardDigital();

} // namespace settings
} // namespace tallyburn
