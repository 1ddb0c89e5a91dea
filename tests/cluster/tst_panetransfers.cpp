/*
 * Runs the save and transmit actions behind a window's text panes with real settings and a real
 * log file, while a prepared answer stands in for the file dialog. Each test builds a rig from the
 * keys of one data row, sets the dialog's answer, starts one action and then reads the result from
 * the disk, the settings and the collected messages. The answer has to be set before the action
 * starts, since the action asks for it while it runs. The same two rows feed the three tests, so
 * each behaviour is held to both sets of keys.
 */
#include "cluster/panes/TransferPump.h"
#include "cluster/ui/KeyboardPane.h"
#include "cluster/ui/PaneTransfers.h"
#include "cluster/ui/ReceivePane.h"
#include "common/ErrorLog.h"
#include "config/SettingsKeys.h"
#include "config/SettingsStore.h"
#include "support/AnsweringChooser.h"
#include "support/CollectedMessages.h"
#include "support/ManualClock.h"
#include "support/TestSupport.h"

#include <QColor>
#include <QDir>
#include <QTest>
#include <QWidget>

using namespace tallyburn;

Q_DECLARE_METATYPE(tallyburn::Setting)

namespace {

// One window's panes and pump over real settings and a real error log on disk, with the
// folder keys and module name the cluster window of slot 1 or the IRC window gives.
struct TransfersRig {
    // The order of the members matters: the log path and the settings are built from the folders,
    // the log from the path and the clock. Destruction runs the other way, so the folders outlive
    // what uses them.
    test::TempFolders folders;
    ManualClock clock{QDateTime(QDate(2026, 12, 21), QTime(18, 5), Qt::UTC)};
    QString logPath = folders.home() + QStringLiteral("/ErrorLog.txt");
    ErrorLog log{logPath, clock};
    SettingsStore settings{folders.configRoot()};
    test::AnsweringChooser files;
    test::CollectedMessages messages;
    QWidget window;
    // Both panes are children of the window, which deletes them; the bare pointers here own
    // nothing.
    ReceivePane* receivePane = new ReceivePane(&window);
    KeyboardPane* transmitPane = new KeyboardPane(&window);
    TransferPump pump;
    // Stays last, because it is built on references to the window, panes, pump and services above
    // and must be destroyed before them.
    PaneTransfers transfers;

    explicit TransfersRig(PaneTransfers::Keys keys)
        : transfers(window, *receivePane, *transmitPane, pump,
                    PaneTransfers::Services{settings, files, log, messages}, std::move(keys))
    {
    }
};

} // namespace

class TestPaneTransfers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void savedPaneAndItsFolder_data();
    void savedPaneAndItsFolder();
    // Qt Test finds a test's table by its name with _data added, so the shared rows are passed on
    // through a slot of that name.
    void unwritableFileIsLoggedUnderTheWindowsName_data() { savedPaneAndItsFolder_data(); }
    void unwritableFileIsLoggedUnderTheWindowsName();
    void unreadableFileIsRefusedAndItsFolderKept_data() { savedPaneAndItsFolder_data(); }
    void unreadableFileIsRefusedAndItsFolderKept();
};

void TestPaneTransfers::savedPaneAndItsFolder_data()
{
    QTest::addColumn<Setting>("saveFolder");
    QTest::addColumn<Setting>("transmitFolder");
    QTest::addColumn<QString>("module");
    QTest::newRow("cluster slot 1") << settings::clusterSaveFileDirectory(1)
                                    << settings::clusterTransmitFileDirectory(1) << "ClusterDisplayModule";
    QTest::newRow("IRC") << settings::ircSaveFileDirectory() << settings::ircTransmitFileDirectory()
                         << "IRCDisplayModule";
}

void TestPaneTransfers::savedPaneAndItsFolder()
{
    QFETCH(Setting, saveFolder);
    QFETCH(Setting, transmitFolder);
    QFETCH(QString, module);
    TransfersRig rig(PaneTransfers::Keys{saveFolder, transmitFolder, module});
    rig.receivePane->appendText(QStringLiteral("DX de W3LPL: 14025.0 JA1XYZ\n"), QColor(Qt::black));
    const QString folder = rig.folders.home() + QStringLiteral("/saved");
    QVERIFY(QDir().mkpath(folder));
    rig.files.answer = folder + QStringLiteral("/pane.txt");

    rig.transfers.saveFile();
    QCOMPARE(test::readFile(rig.files.answer), QByteArray("DX de W3LPL: 14025.0 JA1XYZ\n"));
    // The setting takes the folder alone, without the "/pane.txt" of the answer.
    QCOMPARE(rig.settings.get(saveFolder), folder);
    // The next dialog opens where the last one was answered; the other key is untouched.
    rig.transfers.saveFile();
    // The chooser notes the folder each dialog was opened with, so the last entry belongs to the
    // second save.
    QCOMPARE(rig.files.folders.last(), folder);
    QCOMPARE(rig.settings.get(transmitFolder), QString());
}

void TestPaneTransfers::unwritableFileIsLoggedUnderTheWindowsName()
{
    QFETCH(Setting, saveFolder);
    QFETCH(Setting, transmitFolder);
    QFETCH(QString, module);
    TransfersRig rig(PaneTransfers::Keys{saveFolder, transmitFolder, module});
    // A folder that is not there cannot take the file.
    rig.files.answer = rig.folders.home() + QStringLiteral("/missing/pane.txt");

    rig.transfers.saveFile();
    // The log writes its file with the first entry; for the first row the text looked for is
    // "ClusterDisplayModule.SaveFile".
    const QString logged = QString::fromUtf8(test::readFile(rig.logPath));
    QVERIFY2(logged.contains(module + QStringLiteral(".SaveFile")), qPrintable(logged));
    // A failed save goes to the log alone, unlike a failed transmit, which tells the user.
    QVERIFY(rig.messages.texts.isEmpty());
}

void TestPaneTransfers::unreadableFileIsRefusedAndItsFolderKept()
{
    QFETCH(Setting, saveFolder);
    QFETCH(Setting, transmitFolder);
    QFETCH(QString, module);
    TransfersRig rig(PaneTransfers::Keys{saveFolder, transmitFolder, module});
    // The folder exists but the file does not, so the answer has a folder worth keeping and still
    // cannot be opened.
    rig.files.answer = rig.folders.home() + QStringLiteral("/gone.txt");

    rig.transfers.transmitFile();
    QCOMPARE(rig.messages.texts, QStringList{"unable to open selected file"});
    // The folder is kept although the file was refused, so it must be stored whether or not the
    // file opens.
    QCOMPARE(rig.settings.get(transmitFolder), rig.folders.home());
    QCOMPARE(rig.settings.get(saveFolder), QString());
    // A refused file must leave nothing running in the pump.
    QVERIFY(!rig.pump.isBusy());
}

QTEST_MAIN(TestPaneTransfers)
#include "tst_panetransfers.moc"
