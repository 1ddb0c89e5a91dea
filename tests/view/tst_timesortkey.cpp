/*
 * Checks that the integer sort keys packed from stored time values, together with the comparison
 * that uses them, put rows in exactly the order SQLite gives a time column. The first tests pin
 * single values: which texts pack into a key, which fall to Null or Irregular, and that a packed
 * key turns back into the same text. The last one inserts odd values into a real database, reads
 * them back through ORDER BY, sorts the rows again by key and stored value and demands the same
 * sequence of row ids.
 */
#include "SpotTestDatabase.h"

#include "view/TimeSortKey.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <algorithm>

using namespace tallyburn;

namespace {

// Stored values of a time column, the usual shape among every other thing SQLite may hold
// there, chosen where byte order and time order could part.
QVariantList oddStoredValues()
{
    // SQLite puts NULL first, then numbers, then text by its bytes, then blobs, so the last entry
    // has to sort behind the text with the very same bytes. The pair U+FFFF and U+1F600 separates
    // byte order from QString order: in UTF-8 EF comes before F0, whereas in UTF-16 the surrogate
    // D83D comes before FFFF.
    return {
        QVariant(),
        QString(),
        QStringLiteral(""),
        QStringLiteral("2004-01-01 12:00:00"),
        QStringLiteral("2004-01-01 11:59:59"),
        QStringLiteral("2004-01-01 12:00:01"),
        QStringLiteral("2004-01-01 12:00"),
        QStringLiteral("2004-01-01 12:00:00.5"),
        QStringLiteral("2004-01-01T12:00:00"),
        QStringLiteral("2004-02-30 25:61:99"),
        QStringLiteral("0001-01-01 00:00:00"),
        QStringLiteral("0000-00-00 00:00:00"),
        QStringLiteral("9999-12-31 23:59:59"),
        QStringLiteral("10000-01-01 00:00:00"),
        QStringLiteral("-0001-01-01 00:00:00"),
        QStringLiteral(" 2004-01-01 12:00:00"),
        QStringLiteral("2004/01/01 12:00:00"),
        QStringLiteral("garbage"),
        QStringLiteral("1/5/2004 10:00"),
        QString::fromUtf8("２００４-01-01 12:00:00"),
        QString::fromUtf8("2004-01-01 12:00:0\u00e9"),
        QString::fromUtf8("\uffff"),
        QString::fromUtf8("\U0001F600"),
        QVariant(qlonglong(12345)), // a TEXT column keeps it as the text "12345"
        QVariant(2.5),
        QVariant(QByteArray("\x00\x01", 2)),
        QVariant(QByteArray("2004-01-01 12:00:00")),
    };
}

} // namespace

class TimeSortKeyTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fromStored_data();
    void fromStored();
    void toStoredIsTheInverse_data();
    void toStoredIsTheInverse();
    void ordersAsSqlite();
};

void TimeSortKeyTest::fromStored_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<qint64>("key");
    QTest::newRow("usual") << QVariant(QStringLiteral("2004-03-05 14:32:07")) << qint64(20040305143207);
    // The key is the fourteen digits read as one decimal number, so leading zeros vanish: 0001 01
    // 01 00 00 00 becomes 10101000000. With fixed digit positions, the order of the numbers is the
    // order of the texts.
    QTest::newRow("earliest date") << QVariant(QStringLiteral("0001-01-01 00:00:00")) << qint64(10101000000);
    QTest::newRow("all zeros") << QVariant(QStringLiteral("0000-00-00 00:00:00")) << qint64(0);
    QTest::newRow("latest") << QVariant(QStringLiteral("9999-12-31 23:59:59")) << qint64(99991231235959);
    // Ranges are not checked, because the key stands for the order of the text and not for a
    // moment in time.
    QTest::newRow("not a real date still packs")
        << QVariant(QStringLiteral("2004-02-30 25:61:99")) << qint64(20040230256199);
    QTest::newRow("null") << QVariant() << timekey::Null;
    QTest::newRow("null text") << QVariant(QString()) << timekey::Null;
    // Empty text must not share the key of null, since SQLite sorts NULL before it.
    QTest::newRow("empty text") << QVariant(QStringLiteral("")) << timekey::Irregular;
    QTest::newRow("no seconds") << QVariant(QStringLiteral("2004-01-01 12:00")) << timekey::Irregular;
    QTest::newRow("fraction") << QVariant(QStringLiteral("2004-01-01 12:00:00.5")) << timekey::Irregular;
    QTest::newRow("ISO T") << QVariant(QStringLiteral("2004-01-01T12:00:00")) << timekey::Irregular;
    QTest::newRow("slashes") << QVariant(QStringLiteral("2004/01/01 12:00:00")) << timekey::Irregular;
    QTest::newRow("five-digit year") << QVariant(QStringLiteral("10000-01-01 00:00:00"))
                                     << timekey::Irregular;
    QTest::newRow("letter for digit")
        << QVariant(QStringLiteral("2004-01-01 12:00:0x")) << timekey::Irregular;
    // These are nineteen UTF-16 units and count as digits in Unicode, so neither the length nor a
    // Unicode digit test would turn them away; only ASCII digits may pack.
    QTest::newRow("wide digits") << QVariant(QString::fromUtf8("２００４-01-01 12:00:00"))
                                 << timekey::Irregular;
    QTest::newRow("blob") << QVariant(QByteArray("2004-01-01 12:00:00")) << timekey::Irregular;
}

void TimeSortKeyTest::fromStored()
{
    QFETCH(QVariant, stored);
    QFETCH(qint64, key);
    QCOMPARE(timekey::fromStored(stored), key);
}

void TimeSortKeyTest::toStoredIsTheInverse_data()
{
    QTest::addColumn<QString>("text");
    for (const char* t : {"2004-03-05 14:32:07", "0001-01-01 00:00:00", "0000-00-00 00:00:00",
                          "9999-12-31 23:59:59", "2004-02-30 25:61:99", "1970-01-01 00:00:00"})
        QTest::newRow(t) << QString::fromLatin1(t);
}

void TimeSortKeyTest::toStoredIsTheInverse()
{
    QFETCH(QString, text);
    const qint64 key = timekey::fromStored(text);
    // Rules out the special keys before unpacking. 0 is itself a proper key, that of the all-zero
    // text, so neither Null nor Irregular can be 0.
    QVERIFY(key >= 0);
    QCOMPARE(timekey::toStored(key), text);
    QVERIFY(timekey::toStored(timekey::Null).isNull());
    QVERIFY(timekey::toStored(timekey::Irregular).isNull());
}

void TimeSortKeyTest::ordersAsSqlite()
{
    test::SpotTestDatabase db;
    QVERIFY(db.isOpen());
    const QVariantList values = oddStoredValues();
    QSqlQuery insert(db.database());
    QVERIFY(insert.prepare(QStringLiteral("INSERT INTO Spots (LastTime) VALUES (?)")));
    // Twice each, so that equal values must tie exactly.
    for (int round = 0; round < 2; ++round)
        for (const QVariant& v : values) {
            insert.bindValue(0, v);
            QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
        }

    QSqlQuery select(db.database());
    // The rowid as second sort column leaves no tie open, so there is just one right sequence to
    // compare with.
    QVERIFY(select.exec(QStringLiteral("SELECT rowid, LastTime FROM Spots ORDER BY LastTime, rowid")));
    // The stored value travels with its key because all irregular values share one key and can be
    // told apart only by what was stored.
    struct Row {
        qint64 rowId;
        qint64 key;
        QVariant stored;
    };
    std::vector<Row> sqlOrder;
    while (select.next())
        sqlOrder.push_back(
            {select.value(0).toLongLong(), timekey::fromStored(select.value(1)), select.value(1)});
    QCOMPARE(qsizetype(sqlOrder.size()), 2 * values.size());

    std::vector<Row> ours = sqlOrder;
    // Starts the sort from the opposite order, so that the expected sequence is not simply handed
    // to it.
    std::reverse(ours.begin(), ours.end());
    std::sort(ours.begin(), ours.end(), [](const Row& a, const Row& b) {
        const int c = timekey::compare(a.key, a.stored, b.key, b.stored);
        return c != 0 ? c < 0 : a.rowId < b.rowId;
    });
    for (size_t i = 0; i < ours.size(); ++i)
        QVERIFY2(ours[i].rowId == sqlOrder[i].rowId,
                 qPrintable(QStringLiteral("position %1: %2 where SQLite has %3")
                                .arg(i)
                                .arg(ours[i].stored.toString(), sqlOrder[i].stored.toString())));
    // Equal stored values compare equal, whichever way they are held.
    for (size_t i = 0; i + 1 < sqlOrder.size(); ++i) {
        const Row& a = sqlOrder[i];
        const Row& b = sqlOrder[i + 1];
        const int c = timekey::compare(a.key, a.stored, b.key, b.stored);
        QVERIFY(c <= 0);
        // Two identical neighbours give both calls the same arguments, so c must equal -c, which
        // only 0 does. This is what the second round of inserts is for.
        QCOMPARE(timekey::compare(b.key, b.stored, a.key, a.stored), -c);
    }
}

QTEST_GUILESS_MAIN(TimeSortKeyTest)
#include "tst_timesortkey.moc"
