/*
 * Checks the logic behind the cluster panes with no window open. A clicked position becomes a
 * line, the line becomes an action, and a dispatcher turns the action into messages that the tests
 * read from a fake sibling link, a signal spy and a lambda in the node's place. The settings tests
 * write to a store and read the values back through the classes that use them. The pump tests need
 * the event loop, since typing goes on after the start call has returned.
 */
#include "cluster/panes/ClickedLine.h"
#include "cluster/panes/ClickedLineDispatcher.h"
#include "cluster/panes/MessageGeneratorTexts.h"
#include "cluster/panes/PaneStyle.h"
#include "cluster/panes/TransferPump.h"
#include "cluster/parsing/BandModeTable.h"
#include "config/SettingsKeys.h"
#include "config/SettingsStore.h"
#include "macros/MacroBank.h"
#include "support/ManualSiblingLinks.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace tallyburn;
using test::ManualSiblingLinks;

namespace {

// Rows give a lower and upper frequency, a mode and a band. The dispatcher tests depend on the
// modes: 14195.0 lies in 14100 to 14350 and gives USB, 7010.0 gives CW and 7050.0 gives LSB.
const QByteArray kBandPlan = "7000,7040,CW,40M\n7040,7300,LSB,40M\n14000,14070,CW,20M\n14100,14350,USB,20M\n";

std::unique_ptr<QBuffer> bufferOf(const QByteArray& bytes)
{
    auto buffer = std::make_unique<QBuffer>();
    // The bytes go in before open, because QBuffer ignores setData while it is open.
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

// What a pump typed into a pretend transmit pane and sent from it.
struct PumpRecorder {
    QString pane;
    QStringList sent;
    int finished = 0;
    explicit PumpRecorder(TransferPump& pump)
    {
        // The lambdas hold this recorder's address, so it must not be copied or moved. The pump
        // outlives it, so the tests wait for finished before they return.
        QObject::connect(&pump, &TransferPump::textTyped, &pump, [this](const QString& t) { pane += t; });
        // Takes the pane's text and empties it in one step, so pane holds just the text typed
        // since the last line end.
        QObject::connect(&pump, &TransferPump::lineEnded, &pump,
                         [this] { sent << std::exchange(pane, QString()); });
        QObject::connect(&pump, &TransferPump::finished, &pump, [this] { ++finished; });
    }
};

} // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data fills the
// table for the test of the same name, which then runs once per row.
class TestClusterPanesCore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void clickedLineIsTheWholeLine_data();
    void clickedLineIsTheWholeLine();
    void decisions_data();
    void decisions();
    void spotLineTunesAndGoesToTheLogger();
    void spotLineWithoutLoggerIsLookedUp();
    void listingLineIsLookedUp();
    void messageNumberIsReadFromTheNode();
    void lowerCaseDxDoesNothing();
    void macroBankReadsTheStoreAtEachUse();
    void macroNames();
    void paneStyleDefaultsAndStoredValues();
    void pasteTypesInOrderAndRefusesASecond();
    void emptyPasteLeavesThePumpReady();
    void fileLinesEndedByLineFeedsAreSent();
    void crLfEndsOneLine();
    void generatorTextsPersistAndFeedSlotZero();
};

void TestClusterPanesCore::clickedLineIsTheWholeLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("none");
    // The first line has indexes 0 to 9, the second 12 to 22 and the third 25 to 29, which makes
    // 30 characters with the two CR LF pairs.
    const QString text = QStringLiteral("first line\r\nsecond line\r\nthird");
    // The accepted range is 1 to the size: 0 finds nothing although text starts there, 30 still
    // finds the last line, and 31 finds nothing.
    QTest::newRow("position 0") << text << 0 << QString() << true;
    QTest::newRow("inside first") << text << 3 << "first line" << false;
    QTest::newRow("end of first") << text << 10 << "first line" << false;
    QTest::newRow("inside second") << text << 15 << "second line" << false;
    QTest::newRow("last character") << text << int(text.size()) << "third" << false;
    QTest::newRow("beyond end") << text << int(text.size() + 1) << QString() << true;
    QTest::newRow("empty pane") << QString() << 1 << QString() << true;
    QTest::newRow("lf only") << QStringLiteral("a\nbb\nc") << 3 << "bb" << false;
}

void TestClusterPanesCore::clickedLineIsTheWholeLine()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(QString, line);
    QFETCH(bool, none);
    const QStringView found = clickedLineAt(text, position);
    // Nullness is checked apart from the text, because a null QString and an empty one compare
    // equal, and the next check could not tell no line from a blank one.
    QCOMPARE(found.isNull(), none);
    QCOMPARE(found.toString(), line);
}

void TestClusterPanesCore::decisions_data()
{
    using Kind = ClickedLineAction::Kind;
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("frequency");
    QTest::addColumn<QString>("callsign");
    QTest::newRow("spot") << "DX de W3LPL:     14025.0  JA1XYZ       up 2                 1234Z"
                          << int(Kind::Spot) << ""
                          << "14025.0"
                          << "JA1XYZ";
    QTest::newRow("listing") << "  7005.0 ZL2ABC     5-Mar-2024 1307Z  cq       <K1TTT>" << int(Kind::Listing)
                             << ""
                             << "7005.0"
                             << "ZL2ABC";
    // The leading number becomes the node command r 17; the second number, 1234, plays no part.
    QTest::newRow("message") << "17  1234 ALL  K1TTT  5-Mar 1200Z  meeting" << int(Kind::ReadMessage)
                             << "r 17"
                             << ""
                             << "";
    QTest::newRow("lower dx") << "dx de W3LPL:     14025.0  JA1XYZ  up" << int(Kind::Nothing) << ""
                              << ""
                              << "";
    // FN42 stands where the callsign belongs but is not accepted as one, which makes the whole
    // line Nothing rather than a tuning without a callsign.
    QTest::newRow("grid as callsign") << "DX de W3LPL: 14025.0 FN42 test" << int(Kind::Nothing) << ""
                                      << ""
                                      << "";
    QTest::newRow("too few tokens") << "DX de W3LPL: 14025.0" << int(Kind::Nothing) << ""
                                    << ""
                                    << "";
    QTest::newRow("lone decimal") << "14025.0" << int(Kind::Nothing) << ""
                                  << ""
                                  << "";
    QTest::newRow("chat") << "K1TTT de W3LPL: hello" << int(Kind::Nothing) << ""
                          << ""
                          << "";
    QTest::newRow("empty") << "" << int(Kind::Nothing) << ""
                           << ""
                           << "";
}

void TestClusterPanesCore::decisions()
{
    QFETCH(QString, line);
    QFETCH(int, kind);
    QFETCH(QString, command);
    QFETCH(QString, frequency);
    QFETCH(QString, callsign);
    const ClickedLineAction action = decideClickedLine(line);
    QCOMPARE(int(action.kind), kind);
    // The fields a kind does not use are expected empty, so a Nothing that still carried a
    // frequency would fail.
    QCOMPARE(action.command, command);
    QCOMPARE(action.frequency, frequency);
    QCOMPARE(action.callsign, callsign);
}

void TestClusterPanesCore::spotLineTunesAndGoesToTheLogger()
{
    BandModeTable bands;
    bands.loadFromContent(kBandPlan, nullptr);
    ManualSiblingLinks siblings;
    siblings.setLinkUp(SiblingLinks::Sibling::Logger, true);
    ClickedLineDispatcher dispatcher(bands, siblings);
    QSignalSpy callsigns(&dispatcher, &ClickedLineDispatcher::callsignSelected);
    QStringList toNode;
    const QString pane = QStringLiteral("hello\r\nDX de W3LPL:  14195.0  JA1XYZ  59 in Tokyo   1234Z\r\n");
    // The second line starts at index 7, after hello, CR and LF, so position 12 picks the spot.
    dispatcher.perform(selectClickedLine(pane, 12), [&](const QString& l) { toNode << l; });
    // The whole list is compared, which also fixes the order: tune first, then pass on the
    // callsign. With the logger link up it goes as newcallsign instead of lookup.
    QCOMPARE(siblings.sent, (QStringList{"freqmode 14195.0|USB", "newcallsign JA1XYZ"}));
    QCOMPARE(callsigns.size(), 1);
    QCOMPARE(callsigns.at(0).at(0).toString(), QStringLiteral("JA1XYZ"));
    QVERIFY(toNode.isEmpty());
}

void TestClusterPanesCore::spotLineWithoutLoggerIsLookedUp()
{
    BandModeTable bands;
    bands.loadFromContent(kBandPlan, nullptr);
    ManualSiblingLinks siblings;
    ClickedLineDispatcher dispatcher(bands, siblings);
    // No link is set up, so the callsign goes to lookup, while the tuning message is sent either
    // way. The empty callback is enough because a spot has no command for the node.
    dispatcher.perform(decideClickedLine(u"DX de W3LPL:  7010.0  ZL2ABC  cq"), {});
    QCOMPARE(siblings.sent, (QStringList{"freqmode 7010.0|CW", "lookup ZL2ABC"}));
}

void TestClusterPanesCore::listingLineIsLookedUp()
{
    BandModeTable bands;
    bands.loadFromContent(kBandPlan, nullptr);
    ManualSiblingLinks siblings;
    siblings.setLinkUp(SiblingLinks::Sibling::Logger,
                       true); // a listing goes to the prefix display all the same
    ClickedLineDispatcher dispatcher(bands, siblings);
    QSignalSpy callsigns(&dispatcher, &ClickedLineDispatcher::callsignSelected);
    dispatcher.perform(decideClickedLine(u" 7050.0  VK9XX  5-Mar-2024 1200Z"), {});
    QCOMPARE(siblings.sent, (QStringList{"freqmode 7050.0|LSB", "lookup VK9XX"}));
    QCOMPARE(callsigns.size(), 1);
}

void TestClusterPanesCore::messageNumberIsReadFromTheNode()
{
    BandModeTable bands;
    ManualSiblingLinks siblings;
    ClickedLineDispatcher dispatcher(bands, siblings);
    QSignalSpy callsigns(&dispatcher, &ClickedLineDispatcher::callsignSelected);
    QStringList toNode;
    dispatcher.perform(decideClickedLine(u"17    12 ALL   K1TTT   5-Mar 1200Z  club meeting"),
                       [&](const QString& l) { toNode << l; });
    QCOMPARE(toNode, QStringList{"r 17"});
    QVERIFY(siblings.sent.isEmpty());
    QCOMPARE(callsigns.size(), 0);
}

void TestClusterPanesCore::lowerCaseDxDoesNothing()
{
    BandModeTable bands;
    ManualSiblingLinks siblings;
    ClickedLineDispatcher dispatcher(bands, siblings);
    QSignalSpy callsigns(&dispatcher, &ClickedLineDispatcher::callsignSelected);
    QStringList toNode;
    // The table test covers the decision; this one shows that performing Nothing leaves siblings,
    // node and callsign signal alone.
    dispatcher.perform(decideClickedLine(u"dx de W3LPL:  14195.0  JA1XYZ  59"),
                       [&](const QString& l) { toNode << l; });
    QVERIFY(siblings.sent.isEmpty());
    QVERIFY(toNode.isEmpty());
    QCOMPARE(callsigns.size(), 0);
}

void TestClusterPanesCore::macroBankReadsTheStoreAtEachUse()
{
    test::TempFolders folders;
    SettingsStore store(folders.configRoot());
    MacroBank bank(store);
    // The same bank is asked before and after the saves, so a title cached by this first read
    // would make the later check fail.
    QCOMPARE(bank.title(0), QString());
    store.save(settings::macroTitle(0), QStringLiteral("CQ"));
    store.save(settings::macroContent(15), QStringLiteral("TU <mycall>"));
    QCOMPARE(bank.title(0), QStringLiteral("CQ"));
    QCOMPARE(bank.contents(15), QStringLiteral("TU <mycall>"));
    // The macros use 0 to 15; 16 and -1 give an empty string instead of an error.
    QCOMPARE(bank.title(16), QString());
    QCOMPARE(bank.contents(-1), QString());
}

void TestClusterPanesCore::macroNames()
{
    // Indexes 0 to 7 are F5 to F12, and 8 to 15 are the same keys with ALT: 15 - 8 = 7, and 7 + 5
    // = 12 gives ALT F12.
    QCOMPARE(MacroBank::macroName(0), QStringLiteral("F5"));
    QCOMPARE(MacroBank::macroName(7), QStringLiteral("F12"));
    QCOMPARE(MacroBank::macroName(8), QStringLiteral("ALT F5"));
    QCOMPARE(MacroBank::macroName(15), QStringLiteral("ALT F12"));
}

void TestClusterPanesCore::paneStyleDefaultsAndStoredValues()
{
    test::TempFolders folders;
    SettingsStore store(folders.configRoot());
    PaneStyle style = PaneStyle::load(store);
    // The stored defaults 16777215, 0, 65280, 16711935, 16711680 and 255.
    QCOMPARE(style.colorOf(PaneColorRole::Background), (RgbColor{255, 255, 255}));
    QCOMPARE(style.colorOf(PaneColorRole::Received), (RgbColor{0, 0, 0}));
    QCOMPARE(style.colorOf(PaneColorRole::WWV), (RgbColor{0, 255, 0}));
    QCOMPARE(style.colorOf(PaneColorRole::DX), (RgbColor{255, 0, 255}));
    // Red is the lowest byte of a stored colour: 16711680 is 255 * 65536 and so is blue, while 255
    // alone is the red of the error role.
    QCOMPARE(style.colorOf(PaneColorRole::Transmitted), (RgbColor{0, 0, 255}));
    QCOMPARE(style.colorOf(PaneColorRole::ErrorMessage), (RgbColor{255, 0, 0}));
    QCOMPARE(style.paneFont.name, QStringLiteral("MS Sans Serif"));
    QCOMPARE(style.paneFont.pointSize, 10);
    QCOMPARE(style.keyboardColor, (RgbColor{0, 0, 255}));
    QCOMPARE(style.keyboardBackgroundColor, (RgbColor{255, 255, 255}));

    store.save(settings::clusterPaneColor(3), QStringLiteral("128"));
    // Text that is no number makes this role fall back to its default, 16711680, while the DX
    // colour saved beside it still takes effect.
    store.save(settings::clusterPaneColor(4), QStringLiteral("not a colour"));
    store.save(settings::clusterPaneStyle(QStringLiteral("PaneFontName")),
               QStringLiteral("DejaVu Sans Mono"));
    store.save(settings::clusterPaneStyle(QStringLiteral("PaneFontSize")), QStringLiteral("12"));
    store.save(settings::clusterPaneStyle(QStringLiteral("KeyboardFontBold")), QStringLiteral("True"));
    style = PaneStyle::load(store);
    QCOMPARE(style.colorOf(PaneColorRole::DX), (RgbColor{128, 0, 0}));
    QCOMPARE(style.colorOf(PaneColorRole::Transmitted), (RgbColor{0, 0, 255}));
    QCOMPARE(style.paneFont.name, QStringLiteral("DejaVu Sans Mono"));
    QCOMPARE(style.paneFont.pointSize, 12);
    QVERIFY(style.keyboardFont.bold);
    QVERIFY(!style.keyboardFont.italic);
}

void TestClusterPanesCore::pasteTypesInOrderAndRefusesASecond()
{
    TransferPump pump;
    // At three characters a tick the text needs several ticks, so batches end inside words and the
    // typing order is really tested.
    pump.setBatchSize(3);
    PumpRecorder rec(pump);
    QString text = QStringLiteral("CQ DX de Q1AB");
    // Puts a zero character between CQ and the space; the pane must come out without it.
    text.insert(2, QChar(0));
    QVERIFY(pump.startPaste(text));
    QVERIFY(pump.isBusy());
    // Both ways of starting are refused while a paste runs, and the pane text below shows that
    // nothing of either got in.
    QVERIFY(!pump.startPaste(QStringLiteral("second")));
    QVERIFY(!pump.startFile(bufferOf("x\n")));
    QTRY_COMPARE(rec.finished, 1);
    QCOMPARE(rec.pane, QStringLiteral("CQ DX de Q1AB"));
    QVERIFY(rec.sent.isEmpty());
    QVERIFY(!pump.isBusy());
    QVERIFY(pump.startPaste(QStringLiteral("!")));
    QTRY_COMPARE(rec.finished, 2);
    QCOMPARE(rec.pane, QStringLiteral("CQ DX de Q1AB!"));
}

void TestClusterPanesCore::emptyPasteLeavesThePumpReady()
{
    TransferPump pump;
    PumpRecorder rec(pump);
    // An empty paste is accepted but must neither leave the pump busy nor report finished: the
    // count of 1 below belongs to the paste of ok.
    QVERIFY(pump.startPaste(QString()));
    QVERIFY(!pump.isBusy());
    QVERIFY(pump.startPaste(QStringLiteral("ok")));
    QTRY_COMPARE(rec.finished, 1);
    QCOMPARE(rec.pane, QStringLiteral("ok"));
}

void TestClusterPanesCore::fileLinesEndedByLineFeedsAreSent()
{
    TransferPump pump;
    pump.setBatchSize(4);
    PumpRecorder rec(pump);
    QVERIFY(pump.startFile(bufferOf(QByteArray("sh/dx 10\nsh/wwv\nleft over", 25))));
    QTRY_COMPARE(rec.finished, 1);
    QCOMPARE(rec.sent, (QStringList{"sh/dx 10", "sh/wwv"}));
    // Text after the last LF is typed but stays unsent, because no line end follows it.
    QCOMPARE(rec.pane, QStringLiteral("left over"));
}

void TestClusterPanesCore::crLfEndsOneLine()
{
    TransferPump pump;
    pump.setBatchSize(1); // a pair split between two ticks still ends one line
    PumpRecorder rec(pump);
    // Two full lines, a blank one and an unended th. The zero bytes that follow must vanish, so
    // that r joins on to make thr.
    QByteArray bytes("one\r\ntwo\r\n\r\nth", 15);
    bytes.append('\0');
    // The byte 0xD8 must arrive as the single character U+00D8, so bytes become characters one for
    // one and are not read as UTF-8.
    bytes.append("r\xd8", 2);
    QVERIFY(pump.startFile(bufferOf(bytes)));
    QTRY_COMPARE(rec.finished, 1);
    QCOMPARE(rec.sent, (QStringList{"one", "two", ""}));
    QCOMPARE(rec.pane, QStringLiteral("thr") + QChar(0xD8));
}

void TestClusterPanesCore::generatorTextsPersistAndFeedSlotZero()
{
    test::TempFolders folders;
    SettingsStore store(folders.configRoot());
    QStringList fed;
    {
        MessageGeneratorTexts texts(store, [&](const QString& t) { fed << t; });
        texts.load();
        QCOMPARE(texts.text(0), QString());
        // Slot 0 is empty, so send returns false and the callback is not called; the single entry
        // in fed confirms it.
        QVERIFY(!texts.send(0));
        texts.setText(3, QStringLiteral("DX de W3LPL:  14025.0  JA1XYZ  cq  2359Z"));
        texts.save();
        QVERIFY(texts.send(3));
        QVERIFY(!texts.send(8));
    }
    // send adds CR LF to what it passes on, while the stored text stays without it, as the reload
    // shows.
    QCOMPARE(fed, QStringList{"DX de W3LPL:  14025.0  JA1XYZ  cq  2359Z\r\n"});
    // The first store still exists here, so save must already have put the text where a second
    // store on the same folder finds it.
    SettingsStore again(folders.configRoot());
    MessageGeneratorTexts reloaded(again, {});
    reloaded.load();
    QCOMPARE(reloaded.text(3), QStringLiteral("DX de W3LPL:  14025.0  JA1XYZ  cq  2359Z"));
}

// The moc file is included last because the class with Q_OBJECT is defined in this source file and
// must be complete by then.
QTEST_GUILESS_MAIN(TestClusterPanesCore)
#include "tst_clusterpanescore.moc"
