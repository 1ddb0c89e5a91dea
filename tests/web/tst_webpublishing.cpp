// The spot page as operators meet it: a real browser (headless Chromium) renders what a
// running session serves, and the program run headless serves both pages on its configured
// port with the entries a cluster node announced.
#include "GuiSessionFixture.h"
#include "ScriptedNode.h"
#include "WebTestRig.h"
#include "cluster/parsing/Propagation.h"
#include "view/DisplayModel.h"
#include "web/WebServer.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>

using namespace tallyburn;

namespace {

// The port goes in first and the path last, so a percent sign in the path is never taken for a
// placeholder. The path brings its own leading slash: port 8080 with "/spots" ends in
// ":8080/spots".
QString url(quint16 port, const QString& path)
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path);
}

// Headless Chromium in a profile of its own; as root it cannot use its sandbox.
QStringList chromiumArguments(const QTemporaryDir& profile)
{
    // A basic password store: no keyring is asked for one.
    QStringList arguments{QStringLiteral("--headless"), QStringLiteral("--disable-gpu"),
                          QStringLiteral("--password-store=basic"),
                          QStringLiteral("--user-data-dir=") + profile.filePath(QStringLiteral("profile"))};
    if (::geteuid() == 0)
        arguments << QStringLiteral("--no-sandbox");
    return arguments;
}

// Text that is no JSON, an empty answer included, parses to a null document and so gives an empty
// list. A caller that polls can therefore treat "no answer yet" and "no spots yet" alike.
QStringList callsignsOfSpots(const QByteArray& json)
{
    QStringList calls;
    const QJsonArray spots = QJsonDocument::fromJson(json).object().value(QStringLiteral("spots")).toArray();
    for (const QJsonValue& spot : spots)
        calls << spot.toObject().value(QStringLiteral("callsign")).toString();
    return calls;
}

} // namespace

// The first test asks a session living in this process; the second starts the built executable and
// can reach it only through its ini file, its ports and a signal.
class TestWebPublishing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void chromiumRendersTheNewestSpots();
    void headlessRunServesBothPagesOnItsPort();
};

void TestWebPublishing::chromiumRendersTheNewestSpots()
{
    test::GuiSessionFixture run;
    Session& session = *run.session;
    QVERIFY(session.start());
    // Two digits with a leading zero, QA00XY to QA29XY, keep the callsigns equally long, so that
    // none is part of another when the page is searched for them.
    for (int i = 0; i < 30; ++i)
        run.spot(QStringLiteral("QA%1XY").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("14025.0"),
                 QStringLiteral("20M"), QStringLiteral("CW"), QStringLiteral("NA-E"));
    // All 30 have to be in the grid before the browser asks; with fewer, the newest 25 would be a
    // different set from the one checked below.
    QTRY_COMPARE_WITH_TIMEOUT(session.displayModel().rowCount(), 30, 20000);
    session.propagation().updatePropagation(QStringLiteral("151"), QStringLiteral("5"), QStringLiteral("2"),
                                            QString());
    const quint16 port = session.webServer().port();
    QVERIFY(port != 0);

    // Holds the browser's profile and the screenshot; both go when the test ends.
    QTemporaryDir scratch;
    bool ok = false;
    // The DOM is what the browser made of the page, so this checks that the markup is understood
    // and not just that bytes arrived.
    const QString dom = QString::fromUtf8(test::runClient(
        QStringLiteral("chromium"),
        chromiumArguments(scratch) << QStringLiteral("--dump-dom") << url(port, QStringLiteral("/spots")),
        &ok));
    QVERIFY(ok);
    // The heading is compared with a fixed minute, so it holds only while the session's clock is
    // not that of the machine.
    QVERIFY2(dom.contains(QStringLiteral("DX Spots @ 21 Dec 26  1431Z")), qPrintable(dom));
    // The 25 newest entries, none older.
    for (int i = 0; i < 30; ++i) {
        const QString call = QStringLiteral("QA%1XY").arg(i, 2, 10, QLatin1Char('0'));
        // Checks both directions at once: 30 entries less 25 shown leaves out 0 to 4, so QA04XY
        // must be missing and QA05XY present.
        QVERIFY2(dom.contains(call) == (i >= 5), qPrintable(call));
    }
    QVERIFY(dom.contains(QStringLiteral("<strong>151</strong>")));

    const QString png = scratch.filePath(QStringLiteral("page.png"));
    test::runClient(QStringLiteral("chromium"),
                    chromiumArguments(scratch)
                        << QStringLiteral("--window-size=800,600") << QStringLiteral("--screenshot=") + png
                        << url(port, QStringLiteral("/spots")),
                    &ok);
    QVERIFY(ok);
    const QImage image(png);
    // A file that was not written or cannot be read gives a null image, on which the pixel counts
    // below would say nothing useful.
    QVERIFY2(!image.isNull(), qPrintable(png));
    QSet<QRgb> colours;
    int red = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            colours.insert(pixel);
            // Strong red only: 255,0,0 counts, while a pale 255,200,200 or a letter edge blended
            // into a light ground does not.
            if (qRed(pixel) > 200 && qGreen(pixel) < 80 && qBlue(pixel) < 80)
                ++red;
        }
    }
    // A page that drew nothing is one colour from corner to corner; the needed rows and the
    // A index are red, which no error page of the browser is.
    QVERIFY2(colours.size() >= 3, qPrintable(QString::number(colours.size())));
    QVERIFY(red > 0);
    // Shut down before the messages are looked at, so that a complaint raised while closing fails
    // the test too.
    session.shutdown();
    QVERIFY2(run.messages.texts.isEmpty(), qPrintable(run.messages.texts.join(u'\n')));
}

void TestWebPublishing::headlessRunServesBothPagesOnItsPort()
{
    test::ScriptedNode node;
    node.setGreeting("Welcome to the test node\r\nlogin: ");
    test::TempFolders folders;
    // The program is another process and cannot be asked for its port, so one is picked here and
    // written into its configuration before it starts.
    const quint16 port = test::freePort();
    test::writeFile(
        folders.configRoot() + QStringLiteral("/Corvalet/Tallyburn.ini"),
        QStringLiteral("[General]\nCallsign=W1XYZ\nOperatorLocation=1\n[WebServer]\nWebServerPort=%1\n"
                       "[Cluster]\nClusterEnabled0=1\nClusterAutoConnect0=1\nClusterHost0=127.0.0.1\n"
                       "ClusterPort0=%2\nClusterCaption0=TESTNODE\nClusterUsername0=W1XYZ\n")
            .arg(port)
            .arg(node.port())
            .toUtf8());
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(TALLYBURN_EXECUTABLE),
                  {QStringLiteral("--headless"), QStringLiteral("--home"), folders.home(),
                   QStringLiteral("--config-dir"), folders.configRoot()});
    QVERIFY(program.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(node.connectionCount(), 1, 20000);
    // The callsign comes back as the answer to the login prompt. Only after it are the spots sent,
    // so that they reach a session that has logged in.
    QTRY_VERIFY_WITH_TIMEOUT(node.received(0).contains("W1XYZ\r\n"), 10000);
    // Spots of this minute, so that none is too old for the program's own clock.
    const QByteArray now = QDateTime::currentDateTimeUtc().toString(QStringLiteral("HHmm")).toLatin1();
    // A line break first ends the login prompt's line.
    node.send(0, "\r\nDX de DL1ABC:     14025.0  JA1XYZ       up 2                          " + now
                     + "Z\r\nDX de W3OA:       7010.0  VU2TMP       cq                            " + now
                     + "Z\r\n");

    bool ok = false;
    QByteArray json;
    // Leaves the last body in `json`, which the failure text and the comparison after the wait
    // both read.
    const auto fetchJson = [&] {
        json = test::runClient(QStringLiteral("curl"),
                               {QStringLiteral("-s"), url(port, QStringLiteral("/spots.json"))}, &ok);
        return callsignsOfSpots(json);
    };
    // The condition is evaluated again at each try, so every try is a new request. Until the
    // program listens, curl brings nothing and the size is 0.
    QTRY_VERIFY2_WITH_TIMEOUT(fetchJson().size() == 2, json.constData(), 20000);
    QCOMPARE(callsignsOfSpots(json), (QStringList{QStringLiteral("JA1XYZ"), QStringLiteral("VU2TMP")}));
    const QString page = QString::fromLatin1(test::runClient(
        QStringLiteral("curl"), {QStringLiteral("-s"), url(port, QStringLiteral("/spots"))}, &ok));
    QVERIFY(ok);
    QVERIFY2(page.startsWith(QStringLiteral("<HTML><HEAD><TITLE>DX Status</TITLE></HEAD>")),
             qPrintable(page));
    QVERIFY(page.indexOf(QStringLiteral("JA1XYZ")) > 0);
    // indexOf() gives -1 for a missing call, which can never be greater than the position found
    // above; this line thus checks presence as well as order.
    QVERIFY(page.indexOf(QStringLiteral("VU2TMP")) > page.indexOf(QStringLiteral("JA1XYZ")));

    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitCode(), 0);
}

// No GUI application is needed: the browser draws in its own process, and QImage reads a file
// without one.
QTEST_GUILESS_MAIN(TestWebPublishing)
#include "tst_webpublishing.moc"
