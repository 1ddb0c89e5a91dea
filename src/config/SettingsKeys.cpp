/*
 * Names the stored settings: each function builds a description of one value from its application,
 * section, key and default text, and reads or writes nothing itself. Most go through own(), which
 * fills in this program's application; the few at the end that belong to other programs build the
 * description directly. Defaults are texts in the same notation as stored values, so they pass
 * through the same parsers. The section and key texts are what existing settings are found by, so
 * changing one makes the values saved under it unreachable.
 */
#include "config/SettingsKeys.h"

namespace tallyburn::settings {

namespace {

// Leaves the secret mark alone; the two password functions set it afterwards.
Setting own(const char* section, const QString& key, const QString& defaultValue = {})
{
    return Setting{kApplication, QString::fromLatin1(section), key, defaultValue};
}

// The number is added without separator or padding, so ("BandFilter", 3) gives "BandFilter3".
QString indexed(const char* key, int index)
{
    return QString::fromLatin1(key) + QString::number(index);
}

// An index outside the list gives an empty default instead of reading past its end; parseColor()
// takes that as no colour.
QString pick(int index, std::initializer_list<const char*> values)
{
    if (index < 0 || index >= static_cast<int>(values.size()))
        return {};
    return QString::fromLatin1(values.begin()[index]);
}

const QString kDefaultFontName = QStringLiteral("MS Sans Serif");

// Looks only at the end of the name, so any prefix for a pane gets the same default. The
// background test must come first, because "BackgroundColor" also ends with "Color" and would
// otherwise turn blue.
QString paneStyleDefault(const QString& what)
{
    if (what.endsWith(QLatin1String("BackgroundColor")))
        return QStringLiteral("16777215"); // white
    if (what.endsWith(QLatin1String("Color")))
        return QStringLiteral("16711680"); // blue
    if (what.endsWith(QLatin1String("FontName")))
        return kDefaultFontName;
    if (what.endsWith(QLatin1String("FontSize")))
        return QStringLiteral("10");
    return QStringLiteral("False"); // FontBold, FontItalic
}

// Only the position falls back to -1; any other name, such as a size, keeps the value the caller
// passes in.
QString positionDefault(const QString& what, const QString& currentValue)
{
    if (what == QLatin1String("Left") || what == QLatin1String("Top"))
        return QStringLiteral("-1");
    return currentValue;
}

} // namespace

Setting callsign()
{
    return own("General", QStringLiteral("Callsign"));
}
Setting operatorLocation()
{
    return own("General", QStringLiteral("OperatorLocation"), QStringLiteral("0"));
}
Setting helpBrowser()
{
    return own("General", QStringLiteral("HelpBrowser"));
}

// Slot 2 with "Left" gives the key "ClusterUILeft2" and the default "-1".
Setting clusterWindowGeometry(const QString& what, int slot, const QString& currentValue)
{
    return own("General", QStringLiteral("ClusterUI") + what + QString::number(slot),
               positionDefault(what, currentValue));
}

Setting ircWindowGeometry(const QString& what, const QString& currentValue)
{
    return own("General", QStringLiteral("IRCUI") + what, positionDefault(what, currentValue));
}

// Every name gets -1 here, without positionDefault(), so this suits positions only.
Setting macroWindowPosition(const QString& what)
{
    return own("General", QStringLiteral("Macros") + what, QStringLiteral("-1"));
}

// For the folder "/opt/tb" the default is "/opt/tb/Databases/Spots.db".
Setting spotDatabasePathname(const QString& programFolder)
{
    return own("Spot", QStringLiteral("SpotDatabasePathname"),
               programFolder + QStringLiteral("/Databases/Spots.db"));
}

// The default is the program folder itself, not its Databases folder.
Setting spotDatabaseDirectory(const QString& programFolder)
{
    return own("Spot", QStringLiteral("SpotDatabaseDirectory"), programFolder);
}

// This default and those of the next three limits (60, 2 and 60) repeat the starting values in
// ParameterSet. They are separate literals, so a change has to be made in both places.
Setting spotAgeConstraint()
{
    return own("Spot", QStringLiteral("SpotAgeConstraint"), QStringLiteral("15"));
}

Setting spotCombinationTimeConstraint()
{
    return own("Spot", QStringLiteral("SpotCombinationTimeConstraint"), QStringLiteral("60"));
}

Setting spotCombinationFreqConstraint()
{
    return own("Spot", QStringLiteral("SpotCombinationFreqConstraint"), QStringLiteral("2"));
}

Setting freqFilterRange()
{
    // The word "Key" is part of the stored name and must stay.
    return own("Spot", QStringLiteral("FreqFilterRangeKey"), QStringLiteral("60"));
}
// "1" is the checked state, so a band without a stored value starts with its filter set; the mode
// and origin filters work the same way.
Setting bandFilter(int index)
{
    return own("Spot", indexed("BandFilter", index), QStringLiteral("1"));
}
Setting modeFilter(int index)
{
    return own("Spot", indexed("ModeFilter", index), QStringLiteral("1"));
}
Setting originFilter(int index)
{
    return own("Spot", indexed("OriginFilter", index), QStringLiteral("1"));
}

// The caller supplies the default, since each column has its own natural width.
Setting spotColumnWidth(int column, const QString& fieldWidth)
{
    return own("Spot", indexed("SpotColWidth", column), fieldWidth);
}

// The default is the column's own number, so without stored values column 4 shows field 4 and the
// order is unchanged.
Setting spotFieldOrder(int column)
{
    return own("Spot", indexed("SpotFieldOrder", column), QString::number(column));
}
Setting gridHiddenColumns()
{
    return own("GridColumns", QStringLiteral("Hidden"));
}

Setting bandMapBands()
{
    return own("BandMap", QStringLiteral("Bands"));
}

Setting bandMapFadeMinutes()
{
    return own("BandMap", QStringLiteral("FadeMinutes"), QStringLiteral("30"));
}

Setting bandMapOpen()
{
    return own("BandMap", QStringLiteral("Open"), QStringLiteral("False"));
}

// The name is used as the whole key in the "Spot" section, so it must not equal one of the other
// keys there.
Setting propagation(const QString& what)
{
    return own("Spot", what);
}

// By the colour formula, 16711680 is 255 × 65536, pure blue, and 255 is pure red. An index above 2
// has no default.
Setting spotPaneColor(int index)
{
    return own("Spot", indexed("PaneColor", index), pick(index, {"0", "16711680", "255"}));
}

Setting configWindowPosition(const QString& what)
{
    return own("Spot", QStringLiteral("Config") + what, QStringLiteral("-1"));
}

// Stored as a word, while the slashed zero below uses "0"; parseFlag() reads both spellings.
Setting showTooltips()
{
    return own("Display", QStringLiteral("ShowTooltips"), QStringLiteral("True"));
}
Setting showSlashedZero()
{
    return own("Display", QStringLiteral("ShowSlashedZero"), QStringLiteral("0"));
}
Setting clusterSaveFileDirectory(int slot)
{
    return own("Display", indexed("SaveFileDirectory", slot));
}
Setting clusterTransmitFileDirectory(int slot)
{
    return own("Display", indexed("TransmitFileDirectory", slot));
}

// The name is the whole key; its ending alone selects the default.
Setting clusterPaneStyle(const QString& what)
{
    return own("Display", what, paneStyleDefault(what));
}

// The key is "PaneColor" plus a number, as for the spot and IRC panes; only the section keeps the
// three apart.
Setting clusterPaneColor(int index)
{
    return own("Display", indexed("PaneColor", index),
               pick(index, {"16777215", "0", "65280", "16711935", "16711680", "255"}));
}

Setting ircSaveFileDirectory()
{
    return own("IRCDisplay", QStringLiteral("SaveFileDirectory"));
}
Setting ircTransmitFileDirectory()
{
    return own("IRCDisplay", QStringLiteral("TransmitFileDirectory"));
}

Setting ircPaneStyle(const QString& what)
{
    return own("IRCDisplay", what, paneStyleDefault(what));
}

// The order differs from the cluster colours: index 2 is 16711680 (blue) here but 65280 (green)
// there, so the two lists cannot be shared.
Setting ircPaneColor(int index)
{
    return own("IRCDisplay", indexed("PaneColor", index),
               pick(index, {"16777215", "0", "16711680", "255", "32768", "16711935"}));
}

// Only the first slot starts enabled; slots 1 and up need a stored value to become active.
Setting clusterEnabled(int slot)
{
    return own("Cluster", indexed("ClusterEnabled", slot),
               slot == 0 ? QStringLiteral("1") : QStringLiteral("0"));
}

Setting clusterAutoConnect(int slot)
{
    return own("Cluster", indexed("ClusterAutoConnect", slot), QStringLiteral("0"));
}
Setting clusterHost(int slot)
{
    return own("Cluster", indexed("ClusterHost", slot));
}
Setting clusterPort(int slot)
{
    // Has no default, so an unset port reads as no number and not as some usual port.
    return own("Cluster", indexed("ClusterPort", slot));
}
Setting clusterCaption(int slot)
{
    return own("Cluster", indexed("ClusterCaption", slot));
}
Setting clusterUsername(int slot)
{
    return own("Cluster", indexed("ClusterUsername", slot));
}

Setting clusterPassword(int slot)
{
    Setting setting = own("Cluster", indexed("ClusterPassword", slot));
    // Marks the value as a password; own() has no parameter for it, so it is set on the finished
    // description.
    setting.secret = true;
    return setting;
}

Setting clusterHostCmd(int slot)
{
    return own("Cluster", indexed("ClusterHostCmd", slot));
}
// The key has no slot number: there is one stored value, like the single outgoingSpots field in
// ParameterSet.
Setting clusterOutgoingSpots()
{
    return own("Cluster", QStringLiteral("ClusterOutgoingSpots"), QStringLiteral("0"));
}
Setting clusterWcyPropagation()
{
    return own("Cluster", QStringLiteral("ClusterWCYPropagation"), QStringLiteral("0"));
}
// The IRC connection shares the "Cluster" section, and the "IRC" prefix keeps its keys apart from
// those of the slots.
Setting ircEnabled()
{
    return own("Cluster", QStringLiteral("IRCEnabled"), QStringLiteral("1"));
}
Setting ircAutoConnect()
{
    return own("Cluster", QStringLiteral("IRCAutoConnect"), QStringLiteral("0"));
}
Setting ircHost()
{
    return own("Cluster", QStringLiteral("IRCHost"));
}
Setting ircChannel()
{
    return own("Cluster", QStringLiteral("IRCChannel"));
}
Setting ircCaption()
{
    return own("Cluster", QStringLiteral("IRCCaption"));
}
Setting ircUsername()
{
    return own("Cluster", QStringLiteral("IRCUsername"));
}
Setting ircFirstName()
{
    return own("Cluster", QStringLiteral("IRCFirstName"));
}

Setting ircPassword()
{
    // Unlike the cluster passwords, this one has a default text.
    Setting setting = own("Cluster", QStringLiteral("IRCPassword"), kFactoryIrcPassword);
    setting.secret = true;
    return setting;
}

Setting ircUseTls()
{
    return own("Cluster", QStringLiteral("IRCUseTLS"), QStringLiteral("0"));
}

Setting ircBotNicks()
{
    // The same three nicks as in IrcFields::botNicks, but written as one text with blanks between
    // them.
    return own("Cluster", QStringLiteral("IRCBotNicks"), QStringLiteral("DXS DXL DDX"));
}

Setting ircBotCallsign()
{
    return own("Cluster", QStringLiteral("IRCBotCallsign"));
}

// The defaults 25, 300 and 8080 of the three web settings match the starting values in
// ParameterSet.
Setting webSpotCount()
{
    return own("WebServer", QStringLiteral("WebSpotCount"), QStringLiteral("25"));
}
Setting webRefreshInterval()
{
    return own("WebServer", QStringLiteral("WebRefreshInterval"), QStringLiteral("300"));
}
Setting webServerPort()
{
    return own("WebServer", QStringLiteral("WebServerPort"), QStringLiteral("8080"));
}

// Title and content of one macro belong together by index alone: "Title2" goes with "Content2".
Setting macroTitle(int index)
{
    return own("Macros", indexed("Title", index));
}
Setting macroContent(int index)
{
    return own("Macros", indexed("Content", index));
}
Setting generatorMessage(int index)
{
    return own("MessageGenerator", indexed("Message", index));
}

// The caller's value is the default for Left and Top too, with no -1 as for the cluster windows.
Setting windowGeometry(const QString& formName, const QString& what, const QString& currentValue)
{
    return own("Windows", formName + what, currentValue);
}

Setting dxccDatabaseDownloadLocation()
{
    // The database is built from the country file, so the hint names both steps.
    return own(
        "DXCC", QStringLiteral("DXCCDatabaseDownloadLocation"),
        QStringLiteral(
            "https://www.country-files.com/ the file cty.dat and running tallyburn --import-cty cty.dat"));
}

Setting transceiverSource()
{
    // Corresponds to Source::Sibling, the starting source in TransceiverFields; the host and port
    // defaults below repeat that structure's values as well.
    return own("Transceiver", QStringLiteral("Source"), QStringLiteral("sibling"));
}

Setting rigctldHost()
{
    return own("Transceiver", QStringLiteral("RigctldHost"), QStringLiteral("127.0.0.1"));
}

Setting rigctldPort()
{
    return own("Transceiver", QStringLiteral("RigctldPort"), QStringLiteral("4532"));
}

// Belongs to another program's settings, so own() cannot be used; the default path still starts
// from the folder passed in.
Setting dxccDatabasePathname(const QString& programFolder)
{
    return Setting{kPrefixDisplayApplication, QStringLiteral("DXCCDatabase"),
                   QStringLiteral("DXCCDatabasePathname"),
                   programFolder + QStringLiteral("/Databases/DXCC.db")};
}

Setting logPathname()
{
    return Setting{kLoggingApplication, QStringLiteral("Configuration"), QStringLiteral("LogPathname"), {}};
}

// The argument completes the key, and the default is on. Passing "Digital" would name the same key
// as awardDigital() but with the opposite default.
Setting award(const QString& bandOrModeFamily)
{
    return Setting{kLoggingApplication, QStringLiteral("Award"), QStringLiteral("Award") + bandOrModeFamily,
                   QStringLiteral("1")};
}

// Kept apart from award() because this one is off unless stored otherwise.
Setting awardDigital()
{
    return Setting{kLoggingApplication, QStringLiteral("Award"), QStringLiteral("AwardDigital"),
                   QStringLiteral("0")};
}

} // namespace tallyburn::settings
