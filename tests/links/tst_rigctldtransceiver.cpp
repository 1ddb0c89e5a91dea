/*
 * Tests RigctldTransceiver against a real rigctld process serving Hamlib's dummy radio. DummyRig
 * starts that process on a free port and talks to it over its own channel, so a test can set or
 * read the radio without going through the class under test. The transceiver connects with
 * start(), reports link and readout changes by signals, and passes on a spot's frequency and mode
 * with tune(). The last test places it behind DBusSiblingLinks, where it takes the place of the
 * transceiver program on the bus. Further cases cover a server that ends and a peer that never
 * answers.
 */
#include "common/LocaleInfo.h"
#include "links/DBusSiblingLinks.h"
#include "links/RigctldTransceiver.h"
#include "support/DummyRig.h"

#include <QDBusConnection>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <memory>

using namespace tallyburn;
using tallyburn::test::DummyRig;
using tallyburn::test::freePort;

namespace {

// A silent peer is given up only after the answer timeout, and the retry interval comes on top, so
// the limit has to hold both plus a margin.
constexpr int kPastRetryMs = RigctldTransceiver::RetryIntervalMs + RigctldTransceiver::AnswerTimeoutMs + 5000;

} // namespace

class TestRigctldTransceiver : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void mapsSpotModes_data();
    void mapsSpotModes();
    void readsTheRadio();
    void tunesTheRadio_data();
    void tunesTheRadio();
    void followsTheDialTurnedElsewhere();
    void goesDownWhenRigctldEndsAndComesBack();
    void silentPeerIsDroppedAndTriedAgain();
    void servesAsTheTransceiverLink();

private:
    // The C locale writes a decimal point, so texts such as "14025.00" do not depend on the
    // settings of the machine.
    LocaleInfo m_locale{QLocale::c()};
};

void TestRigctldTransceiver::mapsSpotModes_data()
{
    QTest::addColumn<QString>("spotMode");
    QTest::addColumn<double>("kHz");
    QTest::addColumn<QString>("rigMode");
    QTest::newRow("CW") << "CW" << 14025.0 << "CW";
    QTest::newRow("USB from the band plan") << "USB" << 14200.0 << "USB";
    QTest::newRow("LSB from the band plan") << "LSB" << 7080.0 << "LSB";
    // Plain SSB leaves the sideband open, and the frequency decides it by the amateur convention:
    // lower below 10 MHz, upper above. Hence 3750 kHz gives LSB and 21300 kHz gives USB.
    QTest::newRow("SSB low") << "SSB" << 3750.0 << "LSB";
    QTest::newRow("SSB high") << "SSB" << 21300.0 << "USB";
    QTest::newRow("RTTY") << "RTTY" << 14080.0 << "RTTY";
    // PKTUSB is Hamlib's name for data on the upper sideband; PSK and MFSK both map to it.
    QTest::newRow("PSK") << "PSK" << 14070.0 << "PKTUSB";
    QTest::newRow("MFSK") << "MFSK" << 14074.0 << "PKTUSB";
    QTest::newRow("AM") << "AM" << 3885.0 << "AM";
    QTest::newRow("FM") << "FM" << 145500.0 << "FM";
    QTest::newRow("no counterpart") << "SSTV" << 14230.0 << "";
    QTest::newRow("no mode") << "" << 14230.0 << "";
}

void TestRigctldTransceiver::mapsSpotModes()
{
    QFETCH(QString, spotMode);
    QFETCH(double, kHz);
    QFETCH(QString, rigMode);
    // An empty optional is compared as an empty text, which lets the table write "no mode for the
    // radio" as "".
    QCOMPARE(RigctldTransceiver::rigMode(spotMode, kHz).value_or(QString()), rigMode);
}

void TestRigctldTransceiver::readsTheRadio()
{
    const quint16 port = freePort();
    DummyRig rig(port);
    QVERIFY2(rig.start(), "rigctld -m 1 did not start (Debian package libhamlib-utils)");
    // rigctld takes the frequency in Hz and answers a set command with one line, where RPRT 0
    // means success. In the mode command below, the 0 is the passband and asks for the default
    // width.
    QCOMPARE(rig.ask("F 14025000", 1), QStringList{"RPRT 0"});
    QCOMPARE(rig.ask("M CW 0", 1), QStringList{"RPRT 0"});
    RigctldTransceiver transceiver(m_locale);
    // The spy is attached before start(), so the single linkChanged of coming up is counted.
    QSignalSpy links(&transceiver, &RigctldTransceiver::linkChanged);
    QCOMPARE(transceiver.frequencyText(), QString());
    transceiver.start("127.0.0.1", port);
    QTRY_VERIFY(transceiver.isUp());
    QCOMPARE(links.count(), 1);
    QTRY_COMPARE(transceiver.modeText(), "CW");
    // 14025000 Hz are shown in kHz with two decimals. The test waits for the mode and then expects
    // the frequency to be there already.
    QCOMPARE(transceiver.frequencyText(), "14025.00");

    // The operator's decimal separator, as the Freq filter and the local note read it.
    LocaleInfo german(QLocale(QLocale::German, QLocale::Germany));
    // A second client on the same rigctld, so the two instances differ in nothing but the locale.
    RigctldTransceiver shown(german);
    shown.start("127.0.0.1", port);
    QTRY_COMPARE(shown.frequencyText(), "14025,00");
}

void TestRigctldTransceiver::tunesTheRadio_data()
{
    QTest::addColumn<QString>("frequencyText");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("rigFrequency");
    QTest::addColumn<QString>("rigMode");
    QTest::addColumn<bool>("german");
    // Leading blanks, as in a right-aligned column, must not disturb the parsing. 14025.0 kHz
    // become 14025000 Hz.
    QTest::newRow("CW") << "  14025.0"
                        << "CW"
                        << "14025000"
                        << "CW" << false;
    QTest::newRow("USB") << "14205.5"
                         << "USB"
                         << "14205500"
                         << "USB" << false;
    QTest::newRow("PSK") << "14070.2"
                         << "PSK"
                         << "14070200"
                         << "PKTUSB" << false;
    QTest::newRow("RTTY") << "7040.0"
                          << "RTTY"
                          << "7040000"
                          << "RTTY" << false;
    // FT8 sets no mode on the radio, so the expected FM is the one the test put there before
    // tuning.
    QTest::newRow("frequency only") << "10136.0"
                                    << "FT8"
                                    << "10136000"
                                    << "FM" << false;
    // The grid writes the operator's decimal comma; a cluster pane hands on the node's point,
    // which is no thousands separator there.
    QTest::newRow("grid with a decimal comma") << "  14025,5"
                                               << "CW"
                                               << "14025500"
                                               << "CW" << true;
    QTest::newRow("pane line with a decimal comma") << "14025.5"
                                                    << "CW"
                                                    << "14025500"
                                                    << "CW" << true;
}

void TestRigctldTransceiver::tunesTheRadio()
{
    QFETCH(QString, frequencyText);
    QFETCH(QString, mode);
    QFETCH(QString, rigFrequency);
    QFETCH(QString, rigMode);
    QFETCH(bool, german);
    const LocaleInfo locale(german ? QLocale(QLocale::German, QLocale::Germany) : QLocale::c());
    const quint16 port = freePort();
    DummyRig rig(port);
    QVERIFY2(rig.start(), "rigctld -m 1 did not start (Debian package libhamlib-utils)");
    // Starting from FM, a mode no tuned row asks for, makes a mode left unchanged visible.
    QCOMPARE(rig.ask("M FM 0", 1), QStringList{"RPRT 0"});
    RigctldTransceiver transceiver(locale);
    transceiver.start("127.0.0.1", port);
    QTRY_VERIFY(transceiver.isUp());
    transceiver.tune(frequencyText, mode);
    // The frequency is polled until it fits; the mode is then read once, so it has to be set by
    // that time. rigctld answers "m" with two lines, mode and passband, and the first one counts
    // here.
    QTRY_COMPARE(rig.ask("f", 1), QStringList{rigFrequency});
    QCOMPARE(rig.ask("m", 2).value(0), rigMode);
    // Tuning must not cost the link, not even with a mode the radio is not given.
    QVERIFY(transceiver.isUp());
}

void TestRigctldTransceiver::followsTheDialTurnedElsewhere()
{
    const quint16 port = freePort();
    DummyRig rig(port);
    QVERIFY2(rig.start(), "rigctld -m 1 did not start (Debian package libhamlib-utils)");
    RigctldTransceiver transceiver(m_locale);
    transceiver.start("127.0.0.1", port);
    QTRY_VERIFY(transceiver.isUp());
    QSignalSpy readouts(&transceiver, &RigctldTransceiver::readoutChanged);
    // The change is made past the transceiver, as by a hand on the dial, so it has to find out
    // without any call to tune().
    QCOMPARE(rig.ask("F 7010500", 1), QStringList{"RPRT 0"});
    QCOMPARE(rig.ask("M RTTY 0", 1), QStringList{"RPRT 0"});
    QTRY_COMPARE(transceiver.frequencyText(), "7010.50");
    QTRY_COMPARE(transceiver.modeText(), "RTTY");
    QVERIFY(readouts.count() >= 2);
}

void TestRigctldTransceiver::goesDownWhenRigctldEndsAndComesBack()
{
    const quint16 port = freePort();
    // Held by pointer so that a second rigctld can later take the same port, the only one the
    // transceiver knows.
    auto rig = std::make_unique<DummyRig>(port);
    QVERIFY2(rig->start(), "rigctld -m 1 did not start (Debian package libhamlib-utils)");
    RigctldTransceiver transceiver(m_locale);
    transceiver.start("127.0.0.1", port);
    QTRY_VERIFY(transceiver.isUp());
    QSignalSpy links(&transceiver, &RigctldTransceiver::linkChanged);
    rig->kill();
    QTRY_VERIFY(!transceiver.isUp());
    // The spy began after the link was up, so 1 stands for going down and the 2 at the end for
    // down and up again.
    QCOMPARE(links.count(), 1);
    QCOMPARE(transceiver.frequencyText(), QString());
    QCOMPARE(transceiver.modeText(), QString());

    // The new object is built before the assignment destroys the old one, so start() has to wait
    // until after it.
    rig = std::make_unique<DummyRig>(port);
    QVERIFY(rig->start());
    QTRY_VERIFY_WITH_TIMEOUT(transceiver.isUp(), kPastRetryMs);
    QCOMPARE(links.count(), 2);
}

void TestRigctldTransceiver::silentPeerIsDroppedAndTriedAgain()
{
    // A peer that takes the connection and never answers, like rigctld over a serial line to
    // a radio that is switched off: the link never comes up, and it is tried again.
    QTcpServer silent;
    // Port 0 lets the system choose, and the server holds the port from this moment on.
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    QList<QTcpSocket*> accepted;
    // The sockets stay children of the server; the list just counts the attempts.
    connect(&silent, &QTcpServer::newConnection, this, [&] { accepted << silent.nextPendingConnection(); });
    RigctldTransceiver transceiver(m_locale);
    QSignalSpy links(&transceiver, &RigctldTransceiver::linkChanged);
    transceiver.start("127.0.0.1", silent.serverPort());
    QTRY_COMPARE(accepted.size(), 1);
    // A second connection can only come from a retry, which proves that the unanswered first one
    // was given up.
    QTRY_VERIFY_WITH_TIMEOUT(accepted.size() >= 2, kPastRetryMs);
    QVERIFY(!transceiver.isUp());
    // Connecting over TCP is not yet a link: without an answer neither "up" nor "down" is
    // signalled.
    QVERIFY(links.isEmpty());
    transceiver.stop();
}

void TestRigctldTransceiver::servesAsTheTransceiverLink()
{
    const quint16 port = freePort();
    DummyRig rig(port);
    QVERIFY2(rig.start(), "rigctld -m 1 did not start (Debian package libhamlib-utils)");
    QCOMPARE(rig.ask("M USB 0", 1), QStringList{"RPRT 0"});
    RigctldTransceiver transceiver(m_locale);
    DBusSiblingLinks links(QDBusConnection::sessionBus());
    // Chosen before initialize(), so the transceiver link is taken from rigctld and not looked for
    // on the bus.
    links.setTransceiverSource(DBusSiblingLinks::TransceiverSource::Rigctld, &transceiver);
    QSignalSpy changes(&links, &SiblingLinks::linkChanged);
    links.initialize();
    transceiver.start("127.0.0.1", port);
    QTRY_VERIFY(links.isLinkUp(SiblingLinks::Sibling::TransceiverControl));
    QCOMPARE(changes.first().at(0).value<SiblingLinks::Sibling>(), SiblingLinks::Sibling::TransceiverControl);
    // The code is the same TLV that the program on the bus gets. The exact match expects no other
    // sibling to be linked on the session bus.
    QCOMPARE(links.linkedCodes(), "TLV");
    QTRY_COMPARE(links.transceiverModeText(), "USB");
    // The same call that sends a command to a sibling on the bus must reach the radio here:
    // 21025.0 kHz arrive as 21025000 Hz.
    links.sendTransceiverFreqMode("21025.0", "CW");
    QTRY_COMPARE(rig.ask("f", 1), QStringList{"21025000"});
    QCOMPARE(rig.ask("m", 2).value(0), "CW");
    // A failed prefix lookup or the like is no reason to drop rigctld's link.
    links.markLinkDown(SiblingLinks::Sibling::TransceiverControl);
    QVERIFY(links.isLinkUp(SiblingLinks::Sibling::TransceiverControl));
}

QTEST_GUILESS_MAIN(TestRigctldTransceiver)
#include "tst_rigctldtransceiver.moc"
