#include "common/ui/DesktopServicesOpener.h"
#include "support/TestSupport.h"

#include <QTest>

using namespace tallyburn;

// UI tests run on the offscreen platform, whose desktop services open nothing: exactly a
// desktop without a handler, which the opener must report rather than pass over in silence.
class TestDesktopServicesOpener : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void desktopWithoutHandlerIsReported();
};

void TestDesktopServicesOpener::desktopWithoutHandlerIsReported()
{
    test::TempFolders folders;
    const QString page = folders.home() + QStringLiteral("/Help/index.htm");
    test::writeFile(page, "<html></html>\n");

    QStringList failures;
    DesktopServicesOpener opener;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("openDocument")));
    opener.open(page, [&failures](const QString& description) { failures.append(description); });

    QCOMPARE(failures, QStringList({QStringLiteral("the desktop has no application to open ") + page}));
}

QTEST_MAIN(TestDesktopServicesOpener)
#include "tst_desktopservicesopener.moc"
