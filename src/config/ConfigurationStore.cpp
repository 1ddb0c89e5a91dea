/*
 * Copies the fields of one shared ParameterSet out of the settings store and back, group by group,
 * turning stored text into numbers, flags and lists on the way. A load method fills its fields and
 * then calls notifyChanged() once, so listeners see the group complete; the save methods write the
 * fields as they stand. Passwords go through the vault in readPassword() and savePassword(), which
 * share m_unopenedPasswords: a load records there what could not be opened, and a later save
 * consults it. Cluster settings must therefore be loaded before they are saved. The first-run
 * hosts fill the same fields and end in the ordinary cluster save.
 */
#include "config/ConfigurationStore.h"

#include "common/ErrorLog.h"
#include "config/FactoryHosts.h"
#include "config/PasswordVault.h"
#include "config/SettingValues.h"
#include "config/SettingsKeys.h"
#include "config/SettingsStore.h"

namespace tallyburn {

namespace {

// Error numbers handed to the log: the first for stored text that does not parse or is out of
// range, the second for a password the vault cannot open or protect.
constexpr int kTypeMismatch = 13;
constexpr int kPasswordUnavailable = 70;

QString latin(const char* text)
{
    return QString::fromLatin1(text);
}

} // namespace

// The store, vault, parameter set and locale are held by reference, so they must outlive this
// object. The error log may be null, and reports are then dropped.
ConfigurationStore::ConfigurationStore(SettingsStore& store, PasswordVault& vault, ParameterSet& parameters,
                                       const LocaleInfo& locale, QString programFolder, ErrorLog* errorLog)
    : m_store(store), m_vault(vault), m_parameters(parameters), m_locale(locale),
      m_programFolder(std::move(programFolder)), m_errorLog(errorLog)
{
}

void ConfigurationStore::logError(int number, const char* procedure, const QString& description)
{
    if (m_errorLog)
        m_errorLog->logError(number, latin(procedure), description);
}

// Leaves `field` untouched when the text is no flag, so the value it had before the load acts as
// the fallback. The result says whether the field was set; the load methods ignore it.
bool ConfigurationStore::readCheckState(const Setting& setting, bool& field, const char* procedure)
{
    const QString text = m_store.get(setting);
    const std::optional<bool> flag = settingvalues::parseFlag(text);
    if (!flag) {
        logError(kTypeMismatch, procedure,
                 QStringLiteral("%1/%2 holds \"%3\", not a check-box state")
                     .arg(setting.section, setting.key, text));
        return false;
    }
    field = *flag;
    return true;
}

// Both bounds are allowed values. For the operator location, read with 0 to 8, a stored 9 is
// logged and the field keeps its value, while 0 passes quietly as no location chosen yet.
bool ConfigurationStore::readIndex(const Setting& setting, int low, int high, int& field,
                                   const char* procedure)
{
    const QString text = m_store.get(setting);
    const std::optional<int> number = settingvalues::parseInteger(text);
    if (!number || *number < low || *number > high) {
        logError(kTypeMismatch, procedure,
                 QStringLiteral("%1/%2 holds \"%3\", not a number from %4 to %5")
                     .arg(setting.section, setting.key, text)
                     .arg(low)
                     .arg(high));
        return false;
    }
    field = *number;
    return true;
}

void ConfigurationStore::saveCheckState(const Setting& setting, bool checked)
{
    m_store.save(setting, settingvalues::checkState(checked));
}

void ConfigurationStore::loadGeneralSettings()
{
    m_parameters.myCallsign = m_store.get(settings::callsign());
    readIndex(settings::operatorLocation(), 0, 8, m_parameters.operatorLocation,
              "Config.LoadGeneralSettings");
    m_parameters.browserPathname = m_store.get(settings::helpBrowser());
    m_parameters.notifyChanged();
}

void ConfigurationStore::saveGeneralSettings()
{
    m_store.save(settings::callsign(), m_parameters.myCallsign);
    m_store.saveInteger(settings::operatorLocation(), m_parameters.operatorLocation);
    // Chosen in the configuration window; the help service takes it at the next start.
    m_store.save(settings::helpBrowser(), m_parameters.browserPathname);
}

void ConfigurationStore::loadSpotParameters()
{
    using settingvalues::Fraction;
    using settingvalues::parseLimit;
    // The age limit asks for its fraction to be truncated, the two combination limits for
    // rounding, so the same stored text can load as different limits.
    m_parameters.spotAgeConstraint =
        parseLimit(m_store.get(settings::spotAgeConstraint()), m_locale, Fraction::Truncated);
    m_parameters.spotCombinationTimeConstraint =
        parseLimit(m_store.get(settings::spotCombinationTimeConstraint()), m_locale, Fraction::Rounded);
    m_parameters.spotCombinationFreqConstraint =
        parseLimit(m_store.get(settings::spotCombinationFreqConstraint()), m_locale, Fraction::Rounded);
    m_parameters.notifyChanged();
}

void ConfigurationStore::saveSpotParameters()
{
    using settingvalues::numberText;
    m_store.save(settings::spotAgeConstraint(), numberText(m_parameters.spotAgeConstraint));
    m_store.save(settings::spotCombinationTimeConstraint(),
                 numberText(m_parameters.spotCombinationTimeConstraint));
    m_store.save(settings::spotCombinationFreqConstraint(),
                 numberText(m_parameters.spotCombinationFreqConstraint));
}

void ConfigurationStore::loadFilterParameters()
{
    m_parameters.freqFilterRange = settingvalues::parseDecimal(m_store.get(settings::freqFilterRange()));
    m_parameters.notifyChanged();
}

void ConfigurationStore::saveFilterParameters()
{
    m_store.save(settings::freqFilterRange(), settingvalues::decimalText(m_parameters.freqFilterRange));
}

// Takes the default from the setting's description and does not read the store, so the answer is
// the same whatever path is saved.
QString ConfigurationStore::defaultSpotDatabasePathname() const
{
    return settings::spotDatabasePathname(m_programFolder).defaultValue;
}

void ConfigurationStore::loadSpotDatabasePathname()
{
    m_parameters.spotDatabasePathname = m_store.get(settings::spotDatabasePathname(m_programFolder));
    m_parameters.notifyChanged();
}

void ConfigurationStore::saveSpotDatabasePathname()
{
    m_store.save(settings::spotDatabasePathname(m_programFolder), m_parameters.spotDatabasePathname);
}

void ConfigurationStore::loadDisplayParameters()
{
    readCheckState(settings::showTooltips(), m_parameters.showTooltips, "Config.LoadDisplayParameters");
    readCheckState(settings::showSlashedZero(), m_parameters.showSlashedZero, "Config.LoadDisplayParameters");
    m_parameters.notifyChanged();
}

void ConfigurationStore::saveShowSlashedZero()
{
    saveCheckState(settings::showSlashedZero(), m_parameters.showSlashedZero);
}

void ConfigurationStore::loadWebParameters()
{
    m_parameters.webSpotCount = settingvalues::parseDigits(m_store.get(settings::webSpotCount()));
    m_parameters.webRefreshInterval = settingvalues::parseDigits(m_store.get(settings::webRefreshInterval()));
    m_parameters.webServerPort = settingvalues::parseDigits(m_store.get(settings::webServerPort()));
    m_parameters.notifyChanged();
}

// Returns the password in plain form, or empty when the vault cannot open it. A failure also puts
// the section/key name into m_unopenedPasswords, which later lets savePassword() tell an unseen
// password from one the operator cleared.
QString ConfigurationStore::readPassword(const Setting& setting)
{
    const QString stored = m_store.get(setting);
    const std::optional<QString> password = m_vault.reveal(setting, stored);
    const QString name = setting.section + u'/' + setting.key;
    if (!password) {
        m_unopenedPasswords.insert(name);
        logError(kPasswordUnavailable, "Config.LoadClusterSettings",
                 QStringLiteral("the password %1 cannot be opened: %2").arg(name, m_vault.lastError()));
        return {};
    }
    // A password that opens after an earlier failed load is an ordinary one again: with its name
    // still in the set, clearing it would be ignored by savePassword().
    m_unopenedPasswords.remove(name);
    // A plain value left by an earlier version would stay readable in the file until a clean
    // exit, and a killed run never has one: protect it now. A key absent from the file reads
    // as its factory default, which is nobody's secret and stays unwritten.
    const QString inFile = m_store.get(setting.application, setting.section, setting.key, QString());
    if (!inFile.isEmpty() && !PasswordVault::isProtectedForm(inFile))
        savePassword(setting, *password);
    return *password;
}

// Stores only the form the vault returns; when protect() fails, the error is logged and the file
// keeps what it had. An empty password is skipped while its name is in m_unopenedPasswords, but a
// typed one replaces the unopened entry.
void ConfigurationStore::savePassword(const Setting& setting, const QString& password)
{
    const QString name = setting.section + u'/' + setting.key;
    if (password.isEmpty() && m_unopenedPasswords.contains(name))
        return; // the operator never saw it; keep it for when its store is back
    // Read with an empty fallback, so that a factory default is not mistaken for something in the
    // file.
    const QString stored = m_store.get(setting.application, setting.section, setting.key, QString());
    const std::optional<QString> protectedForm = m_vault.protect(setting, password, stored);
    if (!protectedForm) {
        logError(kPasswordUnavailable, "Config.SaveClusterSettings",
                 QStringLiteral("the password %1 cannot be stored protected and was not saved: %2")
                     .arg(name, m_vault.lastError()));
        return;
    }
    m_unopenedPasswords.remove(name);
    // The second test matters when both texts are empty: a cleared password whose key is absent is
    // still written, since an absent key would read as the factory default at the next load.
    if (*protectedForm != stored || stored.isEmpty())
        m_store.save(setting, *protectedForm);
}

// This load can also write to the store, as readPassword() saves a plain password back in
// protected form. The number of rows comes from the parameter set, and the row number selects the
// keys.
void ConfigurationStore::loadClusterSettings()
{
    static const char* const procedure = "Config.LoadClusterSettings";
    for (int row = 0; row < static_cast<int>(m_parameters.clusters.size()); ++row) {
        ClusterRow& cluster = m_parameters.clusters[row];
        readCheckState(settings::clusterEnabled(row), cluster.enabled, procedure);
        readCheckState(settings::clusterAutoConnect(row), cluster.autoConnect, procedure);
        cluster.hostName = m_store.get(settings::clusterHost(row));
        cluster.hostPort = settingvalues::parseDigits(m_store.get(settings::clusterPort(row)));
        cluster.hostCaption = m_store.get(settings::clusterCaption(row));
        cluster.userName = m_store.get(settings::clusterUsername(row));
        cluster.password = readPassword(settings::clusterPassword(row));
        cluster.hostCmd = m_store.get(settings::clusterHostCmd(row));
    }
    readIndex(settings::clusterOutgoingSpots(), 0, 3, m_parameters.outgoingSpots, procedure);
    readCheckState(settings::clusterWcyPropagation(), m_parameters.wcyPropagation, procedure);

    IrcFields& irc = m_parameters.irc;
    readCheckState(settings::ircEnabled(), irc.enabled, procedure);
    readCheckState(settings::ircAutoConnect(), irc.autoConnect, procedure);
    readCheckState(settings::ircUseTls(), irc.useTls, procedure);
    irc.hostName = m_store.get(settings::ircHost());
    irc.channel = m_store.get(settings::ircChannel());
    irc.hostCaption = m_store.get(settings::ircCaption());
    irc.userName = m_store.get(settings::ircUsername());
    irc.firstName = m_store.get(settings::ircFirstName());
    irc.password = readPassword(settings::ircPassword());
    // Runs of spaces make no empty names: "a  b" gives two names, which saveClusterSettings()
    // writes back with a single space between them.
    irc.botNicks = m_store.get(settings::ircBotNicks()).split(u' ', Qt::SkipEmptyParts);
    irc.botCallsign = m_store.get(settings::ircBotCallsign()).trimmed();
    m_parameters.notifyChanged();
}

// Mirrors loadClusterSettings() key by key; a field added to one needs its line in the other, or
// it is lost at the next start. Passwords must go through savePassword(), since a direct save
// would put their plain text in the file.
void ConfigurationStore::saveClusterSettings()
{
    for (int row = 0; row < static_cast<int>(m_parameters.clusters.size()); ++row) {
        const ClusterRow& cluster = m_parameters.clusters[row];
        saveCheckState(settings::clusterEnabled(row), cluster.enabled);
        saveCheckState(settings::clusterAutoConnect(row), cluster.autoConnect);
        m_store.save(settings::clusterHost(row), cluster.hostName);
        m_store.save(settings::clusterPort(row), settingvalues::numberText(cluster.hostPort));
        m_store.save(settings::clusterCaption(row), cluster.hostCaption);
        m_store.save(settings::clusterUsername(row), cluster.userName);
        savePassword(settings::clusterPassword(row), cluster.password);
        m_store.save(settings::clusterHostCmd(row), cluster.hostCmd);
    }
    m_store.saveInteger(settings::clusterOutgoingSpots(), m_parameters.outgoingSpots);
    saveCheckState(settings::clusterWcyPropagation(), m_parameters.wcyPropagation);

    const IrcFields& irc = m_parameters.irc;
    saveCheckState(settings::ircEnabled(), irc.enabled);
    saveCheckState(settings::ircAutoConnect(), irc.autoConnect);
    saveCheckState(settings::ircUseTls(), irc.useTls);
    m_store.save(settings::ircHost(), irc.hostName);
    m_store.save(settings::ircChannel(), irc.channel);
    m_store.save(settings::ircCaption(), irc.hostCaption);
    m_store.save(settings::ircUsername(), irc.userName);
    m_store.save(settings::ircFirstName(), irc.firstName);
    savePassword(settings::ircPassword(), irc.password);
    m_store.save(settings::ircBotNicks(), irc.botNicks.join(u' '));
    m_store.save(settings::ircBotCallsign(), irc.botCallsign);
}

void ConfigurationStore::loadTransceiverSettings()
{
    static const char* const procedure = "Config.LoadTransceiverSettings";
    using Source = TransceiverFields::Source;
    TransceiverFields& transceiver = m_parameters.transceiver;
    const QString source = m_store.get(settings::transceiverSource()).trimmed().toLower();
    if (source == u"none") {
        transceiver.source = Source::None;
    } else if (source == u"rigctld") {
        transceiver.source = Source::Rigctld;
    } else {
        // Set before the check, so an unknown word and "sibling" itself give the same source and
        // only the unknown word is logged. The next saveTransceiverSettings() writes "sibling"
        // over it.
        transceiver.source = Source::Sibling;
        if (source != u"sibling")
            logError(
                kTypeMismatch, procedure,
                QStringLiteral("Transceiver/Source holds \"%1\", not none, sibling or rigctld").arg(source));
    }
    transceiver.rigctldHost = m_store.get(settings::rigctldHost()).trimmed();
    const QString portText = m_store.get(settings::rigctldPort());
    const std::optional<int> port = settingvalues::parseDigits(portText.trimmed());
    // Port 65535 passes, while 0, 65536 and text that is no number are replaced by the setting's
    // default. Unlike a bad check state, a bad port does not leave the earlier value in the field.
    if (port && *port > 0 && *port <= 65535) {
        transceiver.rigctldPort = *port;
    } else {
        transceiver.rigctldPort = settings::rigctldPort().defaultValue.toInt();
        logError(
            kTypeMismatch, procedure,
            QStringLiteral("Transceiver/RigctldPort holds \"%1\", not a port from 1 to 65535").arg(portText));
    }
    m_parameters.notifyChanged();
}

void ConfigurationStore::saveTransceiverSettings()
{
    const TransceiverFields& transceiver = m_parameters.transceiver;
    // Any source other than the two tested below is saved as the fallback the load uses. The three
    // words must match those compared in loadTransceiverSettings(), which expects them in lower
    // case.
    QString source = QStringLiteral("sibling");
    if (transceiver.source == TransceiverFields::Source::None)
        source = QStringLiteral("none");
    else if (transceiver.source == TransceiverFields::Source::Rigctld)
        source = QStringLiteral("rigctld");
    m_store.save(settings::transceiverSource(), source);
    m_store.save(settings::rigctldHost(), transceiver.rigctldHost);
    m_store.saveInteger(settings::rigctldPort(), transceiver.rigctldPort);
}

// Overwrites a row in memory and leaves it switched off; a row number out of range is ignored.
// Nothing is saved or announced here, so the caller must do both, as setupDefaultHosts() does at
// its end.
void ConfigurationStore::setupDefaultHost(int row, const QString& address, int port, const QString& caption,
                                          const QString& user, const QString& password,
                                          const QString& command)
{
    if (row < 0 || row >= static_cast<int>(m_parameters.clusters.size()))
        return;
    ClusterRow& cluster = m_parameters.clusters[row];
    cluster.hostName = address;
    cluster.hostPort = port;
    cluster.hostCaption = caption;
    cluster.userName = user;
    cluster.password = password;
    cluster.hostCmd = command;
    cluster.autoConnect = false;
    cluster.enabled = false;
}

// Needs the callsign in m_parameters first, because the IRC user name and first name are copied
// from it. The cluster rows get an empty user name and password.
void ConfigurationStore::setupDefaultHosts()
{
    for (int row = 0; row < 4; ++row) {
        const factory::ClusterNode& node = factory::kClusterNodes[row];
        setupDefaultHost(row, latin(node.hostName), node.port, latin(node.caption), QString(), QString(),
                         latin(node.initialCommand));
    }
    m_parameters.outgoingSpots = 0;
    // Has to follow the loop, because setupDefaultHost() clears both flags. Row 0 and IRC end up
    // enabled with auto-connect, while rows 1 to 3 are filled in but switched off.
    m_parameters.clusters[0].autoConnect = true;
    m_parameters.clusters[0].enabled = true;

    IrcFields& irc = m_parameters.irc;
    irc.hostName = latin(factory::kIrcHostName);
    irc.channel = latin(factory::kIrcChannel);
    irc.hostCaption = latin(factory::kIrcCaption);
    irc.userName = m_parameters.myCallsign;
    irc.firstName = m_parameters.myCallsign;
    irc.autoConnect = true;
    irc.enabled = true;
    // A password already in the parameters is kept; the factory one only fills an empty field.
    if (irc.password.isEmpty())
        irc.password = settings::kFactoryIrcPassword;
    m_parameters.notifyChanged();
    saveClusterSettings();
}

} // namespace tallyburn
