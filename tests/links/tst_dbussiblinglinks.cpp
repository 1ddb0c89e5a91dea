/*
 * Drives DBusSiblingLinks against fake sibling programs on a message bus started for this test
 * alone, and LinkTopic directly. A typical test starts its FakeSiblings with a list of items,
 * builds the links on the shared bus, calls initialize() and waits in the event loop until a link
 * is up. From then on the state goes both ways: items changed at the sibling must show up as
 * signals and texts, and commands sent by the links must show up in the sibling's executed() list.
 * The bus is the one thing the tests share; siblings and links are local to each test.
 */
#include "config/PrivateSessionBus.h"
#include "links/DBusSiblingLinks.h"
#include "links/LinkTopic.h"
#include "support/FakeSibling.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace tallyburn;
using tallyburn::test::FakeSibling;
using Sibling = SiblingLinks::Sibling;

namespace {

// Each entry reads "topic/item=value": the first one offers the item FreqDisplay under the topic
// CIV_TolvaneUI with the value 14025.0. All three items are needed for the transceiver link, as
// siblingMissingAnItemStaysDown() shows by leaving out Mode.
const QStringList kTransceiverItems{"CIV_TolvaneUI/FreqDisplay=14025.0", "DDEServer/Mode=CW",
                                    "DDEServer/DDECommand=DDECommand"};
const QStringList kPrefixDisplayItems{"DDEServer/SpotPrefix=QA1", "DDEServer/DDECommand=DDECommand"};
// The command item alone is enough for Brinmark and Kestovan to count as linked.
const QStringList kCommandsOnly{"DDEServer/DDECommand=DDECommand"};

// Waits past the one retry a failed link gets.
constexpr int kPastRetryMs = DBusSiblingLinks::RetryIntervalMs + 5000;

} // namespace

class TestDBusSiblingLinks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void mapsNamesToTheBus_data();
    void mapsNamesToTheBus();
    void transceiverLinkFollowsTheRadio();
    void busNameLosingItsOwnerClosesTheLink_data();
    void busNameLosingItsOwnerClosesTheLink();
    void siblingMissingAnItemStaysDown();
    void siblingStartingWithinTheRetryIsLinked();
    void sendsCommandsWithTheTargetsNumber();
    void prefixDisplayAnnouncesItsPrefix();
    void nothingIsSentOverALinkThatIsDown();
    void topicAnswersRequestsAndRefusesUnknownItems();

private:
    // A bus of this test's own, so that the siblings' names are free whatever other tests
    // run meanwhile.
    std::unique_ptr<test::PrivateSessionBus> m_bus;
    QString address() const { return m_bus->address(); }
    QDBusConnection bus() const { return m_bus->connection(); }
};

void TestDBusSiblingLinks::initTestCase()
{
    // Started here and not in a constructor, so that a missing daemon is reported as a failed
    // check. Qt Test then skips the test functions, which would all rely on m_bus.
    m_bus = std::make_unique<test::PrivateSessionBus>();
    QVERIFY2(m_bus->isRunning(), "no session bus: dbus-daemon did not start");
}

void TestDBusSiblingLinks::mapsNamesToTheBus_data()
{
    QTest::addColumn<QString>("application");
    QTest::addColumn<QString>("busName");
    QTest::newRow("plain") << "Brinmark"
                           << "org.corvalet.Brinmark";
    // Dash and blank each turn into an underscore, so "CI-V Tolvane" gives CI_V_Tolvane.
    QTest::newRow("dash and blank") << "CI-V Tolvane"
                                    << "org.corvalet.CI_V_Tolvane";
    // An element of a well-known D-Bus name may not begin with a digit, hence the underscore put
    // in front.
    QTest::newRow("leading digit") << "7Seg"
                                   << "org.corvalet._7Seg";
}

void TestDBusSiblingLinks::mapsNamesToTheBus()
{
    QFETCH(QString, application);
    QFETCH(QString, busName);
    QCOMPARE(LinkTopic::busName(application), busName);
    QCOMPARE(LinkTopic::objectPath("DDEServer"), "/DDEServer");
}

void TestDBusSiblingLinks::transceiverLinkFollowsTheRadio()
{
    FakeSibling tolvane(address());
    QVERIFY(tolvane.start("CI-V Tolvane", kTransceiverItems));
    DBusSiblingLinks links(bus());
    // The spy has to exist before initialize(), or the first linkChanged could go by unrecorded.
    QSignalSpy changes(&links, &SiblingLinks::linkChanged);
    links.initialize();
    QTRY_VERIFY(links.isLinkUp(Sibling::TransceiverControl));
    QCOMPARE(changes.first().at(0).value<Sibling>(), Sibling::TransceiverControl);
    // Both texts are compared without waiting: a link that reports itself up must already hold the
    // frequency and the mode.
    QCOMPARE(links.transceiverFrequencyText(), "14025.0");
    QCOMPARE(links.transceiverModeText(), "CW");
    QCOMPARE(links.linkedCodes(), "TLV");

    // Attached after the link is up, so the values read while linking do not count towards the two
    // changes expected below.
    QSignalSpy readouts(&links, &SiblingLinks::transceiverReadoutChanged);
    QVERIFY(tolvane.set("CIV_TolvaneUI/FreqDisplay", "7010.5"));
    QVERIFY(tolvane.set("DDEServer/Mode", "USB"));
    // Mode was set last, so the test waits for it and then expects the earlier frequency change to
    // have arrived as well.
    QTRY_COMPARE(links.transceiverModeText(), "USB");
    QCOMPARE(links.transceiverFrequencyText(), "7010.5");
    QVERIFY(readouts.count() >= 2);
}

void TestDBusSiblingLinks::busNameLosingItsOwnerClosesTheLink_data()
{
    QTest::addColumn<bool>("quits");
    // Both rows must end alike, whether the sibling is stopped from outside or quits by itself.
    QTest::newRow("switched off") << false;
    QTest::newRow("closed by its operator") << true;
}

void TestDBusSiblingLinks::busNameLosingItsOwnerClosesTheLink()
{
    QFETCH(bool, quits);
    FakeSibling tolvane(address());
    QVERIFY(tolvane.start("CI-V Tolvane", kTransceiverItems));
    FakeSibling brinmark(address());
    QVERIFY(brinmark.start("Brinmark", kCommandsOnly));
    DBusSiblingLinks links(bus());
    links.initialize();
    // Waiting for both links first keeps Brinmark's own linkChanged out of the spy created next.
    QTRY_COMPARE(links.linkedCodes(), "TLV,BRM");

    QSignalSpy changes(&links, &SiblingLinks::linkChanged);
    if (quits)
        QVERIFY(tolvane.quit());
    else
        tolvane.stop();
    // Well before the retry would run: the closure itself is the signal.
    QTRY_VERIFY_WITH_TIMEOUT(!links.isLinkUp(Sibling::TransceiverControl), 4000);
    // One signal for one closure, its second argument false for "down". The readouts are emptied
    // with it, so no stale frequency remains, and Brinmark's link is left alone.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.first().at(1).toBool(), false);
    QCOMPARE(links.transceiverFrequencyText(), QString());
    QCOMPARE(links.transceiverModeText(), QString());
    QCOMPARE(links.linkedCodes(), "BRM");
}

void TestDBusSiblingLinks::siblingMissingAnItemStaysDown()
{
    // A transceiver program without its Mode item does not count as linked.
    FakeSibling tolvane(address());
    QVERIFY(tolvane.start("CI-V Tolvane",
                          {"CIV_TolvaneUI/FreqDisplay=14025.0", "DDEServer/DDECommand=DDECommand"}));
    DBusSiblingLinks links(bus());
    QSignalSpy changes(&links, &SiblingLinks::linkChanged);
    links.initialize();
    // The first attempt and the one retry ask for the frequency; then nobody asks again.
    QTRY_VERIFY_WITH_TIMEOUT(tolvane.requested().count("CIV_TolvaneUI FreqDisplay") == 2, kPastRetryMs);
    // The command item is asked for in both attempts too, so the refused Mode does not keep the
    // other items from being requested.
    QTRY_VERIFY(tolvane.requested().count("DDEServer DDECommand") == 2);
    QVERIFY(!links.isLinkUp(Sibling::TransceiverControl));
    // A link that was never up has no change to report, so failed attempts stay silent.
    QVERIFY(changes.isEmpty());
    QCOMPARE(links.transceiverFrequencyText(), QString());
}

void TestDBusSiblingLinks::siblingStartingWithinTheRetryIsLinked()
{
    DBusSiblingLinks links(bus());
    // Nobody owns Kestovan's name yet, so the link has to come from a later attempt.
    links.initialize();
    FakeSibling kestovan(address());
    QVERIFY(kestovan.start("Kestovan", kCommandsOnly));
    // The sibling's start alone does not bring the link up at once.
    QVERIFY(!links.isLinkUp(Sibling::QslRoute));
    QTRY_VERIFY_WITH_TIMEOUT(links.isLinkUp(Sibling::QslRoute), kPastRetryMs);

    // A sibling announcing its start is linked again on request.
    FakeSibling brinmark(address());
    QVERIFY(brinmark.start("Brinmark", kCommandsOnly));
    links.connectSibling(Sibling::Logger);
    QTRY_VERIFY(links.isLinkUp(Sibling::Logger));
}

void TestDBusSiblingLinks::sendsCommandsWithTheTargetsNumber()
{
    FakeSibling tolvane(address());
    QVERIFY(tolvane.start("CI-V Tolvane", kTransceiverItems));
    FakeSibling brinmark(address());
    QVERIFY(brinmark.start("Brinmark", kCommandsOnly));
    FakeSibling kestovan(address());
    QVERIFY(kestovan.start("Kestovan", kCommandsOnly));
    FakeSibling orlinde(address());
    QVERIFY(orlinde.start("Orlinde", kPrefixDisplayItems));
    DBusSiblingLinks links(bus());
    links.initialize();
    // The codes come in a fixed order, joined by commas, and the targets' command numbers 000 to
    // 003 follow the same order.
    QTRY_COMPARE(links.linkedCodes(), "TLV,BRM,KSV,ORL");

    links.sendTransceiverFreqMode("14025.0", "CW");
    links.sendNewCallsign("QA1BC");
    links.sendGetQslInfo("QA1BC");
    links.sendLookup("QA1BC");
    links.sendPlotFullCall("", "20M", "CW", "NA", "QA1BC", "14025.0", "1805", "17");
    // Comparing the whole list also proves that no other target's command ended up here. The
    // number after each tag is the length of its value: "14025.0" has 7 characters.
    QTRY_COMPARE(tolvane.executed(),
                 QStringList{"DDEServer 000xcvrfreqmode<xcvrfreq:7>14025.0<xcvrmode:2>CW"});
    QTRY_COMPARE(brinmark.executed(), QStringList{"DDEServer 001newcallsign<callsign:5>QA1BC"});
    QTRY_COMPARE(kestovan.executed(), QStringList{"DDEServer 002getqslinfo<callsign:5>QA1BC"});
    // A lookup appends the bare callsign without a tag, while plotfullcall tags every value and
    // keeps an empty one as <prefix:0>. Both commands must arrive in the order they were sent.
    QTRY_COMPARE(
        orlinde.executed(),
        (QStringList{"DDEServer 003lookupQA1BC",
                     "DDEServer 003plotfullcall<prefix:0><band:3>20M<mode:2>CW<origin:2>NA<call:5>QA1BC"
                     "<freq:7>14025.0<time:4>1805<index:2>17"}));
}

void TestDBusSiblingLinks::prefixDisplayAnnouncesItsPrefix()
{
    FakeSibling orlinde(address());
    QVERIFY(orlinde.start("Orlinde", kPrefixDisplayItems));
    DBusSiblingLinks links(bus());
    QSignalSpy prefixes(&links, &SiblingLinks::spotPrefixAnnounced);
    links.initialize();
    QTRY_VERIFY(links.isLinkUp(Sibling::PrefixDisplay));
    // The value found while linking is announced like a later change, so it is already in the spy
    // once the link is up.
    QCOMPARE(prefixes.first().at(0).toString(), "QA1");
    QVERIFY(orlinde.set("DDEServer/SpotPrefix", "QB9"));
    QTRY_COMPARE(prefixes.last().at(0).toString(), "QB9");
}

void TestDBusSiblingLinks::nothingIsSentOverALinkThatIsDown()
{
    FakeSibling orlinde(address());
    QVERIFY(orlinde.start("Orlinde", kPrefixDisplayItems));
    DBusSiblingLinks links(bus());
    links.initialize();
    QTRY_VERIFY(links.isLinkUp(Sibling::PrefixDisplay));
    // A failed local prefix lookup marks the link down; the next lookup is dropped.
    links.markLinkDown(Sibling::PrefixDisplay);
    links.sendLookup("QA1BC");
    links.sendLookup("QA9ZZ"); // refused or not, it must not arrive
    // The link comes back by the retry; nothing here asks for it.
    QTRY_VERIFY_WITH_TIMEOUT(links.isLinkUp(Sibling::PrefixDisplay), kPastRetryMs);
    links.sendLookup("QB2CD");
    // The list holds the last lookup alone, so the two sent while the link was down were discarded
    // and not kept for later delivery.
    QTRY_COMPARE(orlinde.executed(), QStringList{"DDEServer 003lookupQB2CD"});
}

void TestDBusSiblingLinks::topicAnswersRequestsAndRefusesUnknownItems()
{
    // A topic of this program, asked over the bus as a sibling asks it.
    QDBusConnection bus = this->bus();
    LinkTopic topic(bus, "DDEClient");
    topic.setItem("RequestDDEConnection", "RequestDDEConnection");
    QStringList executed;
    // The handler's result travels back as the reply to Execute: "000start" ends with "start" and
    // gives true, "000stop" gives false.
    topic.setCommandHandler([&executed](const QString& command) {
        executed << command;
        return command.endsWith("start");
    });
    // Item and handler are in place before the topic is offered, so the first call already finds
    // both.
    QVERIFY(topic.offer());
    // One call with one argument each: a copied QDBusMessage shares its arguments.
    const auto call = [&bus](const QString& method, const QString& argument) {
        QDBusMessage message = QDBusMessage::createMethodCall(bus.baseService(), "/DDEClient",
                                                              LinkTopic::interfaceName(), method);
        message << argument;
        return bus.call(message);
    };
    const QDBusMessage answer = call("Request", "RequestDDEConnection");
    QCOMPARE(answer.type(), QDBusMessage::ReplyMessage);
    QCOMPARE(answer.arguments().value(0).toString(), "RequestDDEConnection");
    // An unknown item is answered with a D-Bus error, which a caller can tell apart from an item
    // whose value is empty.
    QCOMPARE(call("Request", "Nothing").type(), QDBusMessage::ErrorMessage);
    QCOMPARE(call("Execute", "000start").arguments().value(0).toBool(), true);
    QCOMPARE(call("Execute", "000stop").arguments().value(0).toBool(), false);
    // A command answered with false has still reached the handler, once and in order.
    QCOMPARE(executed, (QStringList{"000start", "000stop"}));
}

QTEST_GUILESS_MAIN(TestDBusSiblingLinks)
#include "tst_dbussiblinglinks.moc"
