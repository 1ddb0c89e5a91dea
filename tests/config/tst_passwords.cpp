/*
 * Drives passwords through a save and a load and inspects what lands on disk in between. A
 * ConfigurationStore moves values between a ParameterSet and a SettingsStore and has the
 * PasswordVault turn each password into its stored form and back. The prefix of that form,
 * "secretbox:" or "secret-service:", shows which way was taken, and a bare value is read as plain
 * text. Every test has a session bus of its own, so whether a credential store answers depends on
 * the test starting one there. A second vault on the same bus and key file plays the part of a
 * later run.
 */
#include "PrivateSessionBus.h"

#include "common/ErrorLog.h"
#include "common/LocaleInfo.h"
#include "config/ConfigurationStore.h"
#include "config/PasswordVault.h"
#include "config/SettingsKeys.h"
#include "config/SettingsStore.h"
#include "support/ManualClock.h"
#include "support/TestSupport.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QTest>

namespace {

// The stores read their spot limits in the user's notation; these tests store none.
const tallyburn::LocaleInfo& englishLocale()
{
    // Fixed to US English so that the locale of the machine running the tests cannot change how
    // numbers are read. Being static, it outlives the configuration stores that are handed the
    // reference.
    static const tallyburn::LocaleInfo locale(QLocale(QLocale::English, QLocale::UnitedStates));
    return locale;
}

} // namespace

using namespace tallyburn;

// Passwords kept by the desktop credential store when one answers, else sealed with the
// per-user key file; in neither case may the password text reach a file of the settings.
class TestPasswords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fileEncryptionWhenNoCredentialStore();
    void tamperedOrForeignValuesDoNotOpen();
    void credentialStoreWhenOneAnswers();
    void plainValueOfAnEarlierVersionIsReadThenProtected();
    void unreadablePasswordIsNotOverwrittenByAnEmptySave();
};

namespace {

const QString kPassword = QStringLiteral("s3cr3t-Pa55");
const QString kIrcPassword = QStringLiteral("irc-only-pw-77");

// The key file lies below the settings root, so verifyNoFileHolds scans it along with the
// settings.
QString keyFileOf(const test::TempFolders& folders)
{
    return folders.configRoot() + QStringLiteral("/Corvalet/Tallyburn.key");
}

// Every file under the settings root, read raw.
void verifyNoFileHolds(const QString& root, const QStringList& secrets)
{
    // Hidden files and subfolders are included because a stray copy or temporary file there would
    // leak a password just as well.
    QDirIterator files(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int seen = 0;
    while (files.hasNext()) {
        const QString path = files.next();
        const QByteArray bytes = test::readFile(path);
        ++seen;
        for (const QString& secret : secrets) {
            // A failing QVERIFY2 returns from this helper only; the calling test is marked failed
            // but runs on.
            QVERIFY2(!bytes.contains(secret.toUtf8()),
                     qPrintable(path + QStringLiteral(" holds a password")));
            // Encoding is not protection: a password that was merely turned into Base64 must fail
            // too.
            QVERIFY2(!bytes.contains(secret.toUtf8().toBase64()), qPrintable(path));
        }
    }
    // Without this, a wrong root or a save that wrote nothing would pass, as there would be no
    // file to search.
    QVERIFY(seen > 0);
}

// Saves through a ConfigurationStore of its own. The parameters are filled in after the store is
// constructed, which works because it uses the caller's ParameterSet at the time of the save. The
// IRC password goes along on each call, so one save covers both settings.
void saveRowZeroPassword(SettingsStore& store, PasswordVault& vault, const QString& home,
                         const QString& password)
{
    ParameterSet parameters;
    ConfigurationStore configuration(store, vault, parameters, englishLocale(), home);
    parameters.clusters[0].userName = QStringLiteral("Q1AB");
    parameters.clusters[0].password = password;
    parameters.irc.password = kIrcPassword;
    configuration.saveClusterSettings();
}

// Starts from a new ParameterSet, so the password returned can only have come through the store
// and the vault.
QString loadRowZeroPassword(SettingsStore& store, PasswordVault& vault, const QString& home)
{
    ParameterSet parameters;
    ConfigurationStore configuration(store, vault, parameters, englishLocale(), home);
    configuration.loadClusterSettings();
    return parameters.clusters[0].password;
}

} // namespace

// Nothing is started on the private bus, so the vault has to fall back on the key file, which it
// creates during the first save.
void TestPasswords::fileEncryptionWhenNoCredentialStore()
{
    test::PrivateSessionBus bus;
    QVERIFY2(bus.isRunning(), "dbus-daemon must be installed");
    test::TempFolders folders;
    SettingsStore store(folders.configRoot());
    PasswordVault vault(bus.connection(), keyFileOf(folders));

    saveRowZeroPassword(store, vault, folders.home(), kPassword);

    const QString stored = store.get(settings::clusterPassword(0));
    QVERIFY2(stored.startsWith(QStringLiteral("secretbox:")), qPrintable(stored));
    QVERIFY(store.get(settings::ircPassword()).startsWith(QStringLiteral("secretbox:")));
    // Qt reports the current user's rights as User flags beside the Owner flags, so those are
    // masked out first. For mode 0600 that leaves exactly ReadOwner and WriteOwner; any right for
    // group or others, or an execute bit, makes the comparison fail.
    QCOMPARE(QFileInfo(keyFileOf(folders)).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
    verifyNoFileHolds(folders.configRoot(), {kPassword, kIrcPassword});

    // Another run (a fresh vault, reading the key file) gets the password back.
    PasswordVault later(bus.connection(), keyFileOf(folders));
    QCOMPARE(loadRowZeroPassword(store, later, folders.home()), kPassword);

    // A save without change leaves the stored form as it was: no fresh nonce every shutdown.
    saveRowZeroPassword(store, later, folders.home(), kPassword);
    QCOMPARE(store.get(settings::clusterPassword(0)), stored);
}

void TestPasswords::tamperedOrForeignValuesDoNotOpen()
{
    test::PrivateSessionBus bus;
    QVERIFY(bus.isRunning());
    test::TempFolders folders;
    PasswordVault vault(bus.connection(), keyFileOf(folders));
    const Setting setting = settings::clusterPassword(1);
    const std::optional<QString> sealed = vault.protect(setting, kPassword, QString());
    // Must come before the dereference below: on failure it leaves the test, so an empty optional
    // is not read.
    QVERIFY(sealed);

    QString flipped = *sealed;
    // Base64 ends in at most two padding signs, so the third character from the end is not
    // padding. An 'A' becomes 'B' and anything else becomes 'A', so the text is sure to differ
    // from the sealed one.
    const qsizetype last = flipped.size() - 3;
    flipped[last] = flipped.at(last) == u'A' ? u'B' : u'A';
    QVERIFY(!vault.reveal(setting, flipped));
    QVERIFY(!vault.reveal(setting, QStringLiteral("secretbox:not base64 at all!")));
    QVERIFY(!vault.reveal(setting, QStringLiteral("secretbox:")));
    // The error text may end up in a log or on screen, so it must not quote the password.
    QVERIFY(!vault.lastError().contains(kPassword));

    // A key file of another length is not trusted, and not replaced either.
    test::TempFolders other;
    test::writeFile(keyFileOf(other), "short");
    PasswordVault broken(bus.connection(), keyFileOf(other));
    QVERIFY(!broken.protect(setting, kPassword, QString()));
    // Overwriting the file would destroy whatever key it held, and with it the means to open
    // values sealed earlier.
    QCOMPARE(test::readFile(keyFileOf(other)), QByteArray("short"));
}

void TestPasswords::credentialStoreWhenOneAnswers()
{
    test::PrivateSessionBus bus;
    QVERIFY2(bus.isRunning(), "dbus-daemon must be installed");
    // The daemon has to be running before the first vault is used. Declared after the bus, it is
    // also destroyed before it.
    test::KeyringDaemon keyring(bus);
    QString why;
    QVERIFY2(keyring.start(&why), qPrintable(why));

    test::TempFolders folders;
    SettingsStore store(folders.configRoot());
    {
        // The inner scope ends this vault before anything is read back, so nothing it kept in
        // memory can answer for the later one.
        PasswordVault vault(bus.connection(), keyFileOf(folders));
        saveRowZeroPassword(store, vault, folders.home(), kPassword);
    }
    const QString stored = store.get(settings::clusterPassword(0));
    QVERIFY2(stored.startsWith(QStringLiteral("secret-service:")), qPrintable(stored));
    QVERIFY(store.get(settings::ircPassword()).startsWith(QStringLiteral("secret-service:")));
    QVERIFY2(!QFileInfo::exists(keyFileOf(folders)), "no key file is needed with a credential store");
    verifyNoFileHolds(folders.configRoot(), {kPassword, kIrcPassword});

    PasswordVault later(bus.connection(), keyFileOf(folders));
    QCOMPARE(loadRowZeroPassword(store, later, folders.home()), kPassword);

    // A changed password replaces the item rather than adding a second one.
    saveRowZeroPassword(store, later, folders.home(), QStringLiteral("changed-pw"));
    QCOMPARE(loadRowZeroPassword(store, later, folders.home()), QStringLiteral("changed-pw"));
    verifyNoFileHolds(folders.configRoot(), {QStringLiteral("changed-pw")});
}

void TestPasswords::plainValueOfAnEarlierVersionIsReadThenProtected()
{
    test::PrivateSessionBus bus;
    QVERIFY(bus.isRunning());
    test::TempFolders folders;
    SettingsStore store(folders.configRoot());
    // Written by hand, without a prefix on the password and without an IRC password, so the load
    // below meets both a plain and an absent value.
    test::writeFile(store.filePath(QStringLiteral("Tallyburn")),
                    "[Cluster]\nClusterUsername0=Q1AB\nClusterPassword0=" + kPassword.toUtf8() + "\n");
    PasswordVault vault(bus.connection(), keyFileOf(folders));

    ParameterSet parameters;
    ConfigurationStore configuration(store, vault, parameters, englishLocale(), folders.home());
    configuration.loadClusterSettings();
    QCOMPARE(parameters.clusters[0].password, kPassword);
    QCOMPARE(parameters.irc.password, settings::kFactoryIrcPassword); // absent: the factory default

    // Nothing was edited since the load; saving alone must replace the plain text with a protected
    // form.
    configuration.saveClusterSettings();
    verifyNoFileHolds(folders.configRoot(), {kPassword});
    QCOMPARE(loadRowZeroPassword(store, vault, folders.home()), kPassword);
}

void TestPasswords::unreadablePasswordIsNotOverwrittenByAnEmptySave()
{
    test::PrivateSessionBus bus;
    QVERIFY(bus.isRunning());
    test::TempFolders folders;
    SettingsStore store(folders.configRoot());
    {
        // This vault has to be gone before the key file is removed, or a key still in its memory
        // could hide the loss.
        PasswordVault vault(bus.connection(), keyFileOf(folders));
        saveRowZeroPassword(store, vault, folders.home(), kPassword);
    }
    const QString stored = store.get(settings::clusterPassword(0));
    QVERIFY(QFile::remove(keyFileOf(folders))); // the key is gone: the value cannot be opened

    ManualClock clock(QDateTime(QDate(2026, 12, 20), QTime(14, 5), Qt::UTC));
    ErrorLog log(folders.home() + QStringLiteral("/ErrorLog.txt"), clock);
    PasswordVault vault(bus.connection(), keyFileOf(folders));
    ParameterSet parameters;
    ConfigurationStore configuration(store, vault, parameters, englishLocale(), folders.home(), &log);
    configuration.loadClusterSettings();
    // An unreadable password loads as empty, which looks the same as one the user never set. The
    // log entry checked next is what tells the two apart.
    QCOMPARE(parameters.clusters[0].password, QString());
    QVERIFY(log.hasLogged());
    configuration.saveClusterSettings();
    // The stored form must survive although the parameters now hold an empty password; if the key
    // file is restored, the password can still be opened.
    QCOMPARE(store.get(settings::clusterPassword(0)), stored);
    QVERIFY(!test::readFile(log.pathname()).contains(kPassword.toUtf8()));
}

// Runs on a QCoreApplication, so no display is needed. The .moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestPasswords)
#include "tst_passwords.moc"
