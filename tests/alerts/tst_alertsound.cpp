/*
 * Checks the shipped alert sound by reading its header bytes, without any player or audio device,
 * and checks that playing a missing file leaves a log entry.
 */
#include "alerts/ui/AlertSound.h"
#include "common/ErrorLog.h"
#include "support/ManualClock.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tallyburn;

class TestAlertSound : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shippedSoundIsAShortPcmWave();
    void missingSoundIsLoggedAndSilent();
};

void TestAlertSound::shippedSoundIsAShortPcmWave()
{
    // The data folder comes from the environment; with the variable unset the path shrinks to
    // /Sounds/Alert.wav.
    QFile file(qEnvironmentVariable("TALLYBURN_BUILD_DATA_DIR") + QStringLiteral("/Sounds/Alert.wav"));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.size() > 44);
    // Little-endian, low byte first: 0x88 0x58 gives 0x5888. The cast to quint8 keeps a signed
    // char from spreading its sign bit.
    const auto le16 = [&bytes](int at) { return quint16(quint8(bytes[at]) | quint8(bytes[at + 1]) << 8); };
    const auto le32 = [&](int at) { return quint32(le16(at)) | quint32(le16(at + 2)) << 16; };
    QCOMPARE(bytes.left(4), QByteArray("RIFF"));
    QCOMPARE(bytes.mid(8, 8), QByteArray("WAVEfmt "));
    QCOMPARE(le16(20), quint16(1)); // PCM
    // Bytes per second. At 44100, the limit of 500 ms allows fewer than 22050 bytes of data.
    const quint32 byteRate = le32(28);
    QCOMPARE(bytes.mid(36, 4), QByteArray("data"));
    const quint32 dataSize = le32(40);
    // Nothing may follow the samples after the 44-byte header.
    QCOMPARE(qsizetype(dataSize) + 44, bytes.size());
    // Short enough not to talk over the operator's radio for long.
    QVERIFY(byteRate > 0 && dataSize * 1000 / byteRate < 500);
}

void TestAlertSound::missingSoundIsLoggedAndSilent()
{
    QTemporaryDir dir;
    ManualClock clock(QDateTime(QDate(2026, 12, 21), QTime(18, 0), Qt::UTC));
    ErrorLog errorLog(dir.filePath(QStringLiteral("ErrorLog.txt")), clock);
    AlertSound sound(dir.filePath(QStringLiteral("Sounds/Alert.wav")), errorLog);
    // Played twice, as a failed first call must not break the next.
    sound.play();
    sound.play();
    QFile log(errorLog.pathname());
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    QVERIFY(text.contains("AlertSound.Play"));
    QVERIFY(text.contains("does not exist"));
}

QTEST_MAIN(TestAlertSound)
#include "tst_alertsound.moc"
