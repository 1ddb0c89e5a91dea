/*
 * Drives SqliteStatement over the raw handle that sqliteHandleOf takes from an open Qt connection,
 * and checks values, errors and text bytes. Each test makes its own Connection, prepares
 * statements on its handle, binds positions counted from 1, runs or steps, and reads columns
 * counted from 0. A statement that has run is reset before it is bound again. The Connection is
 * declared before the statements, so they are destroyed first, while the database is still open.
 */
#include "common/sqlite/SqliteStatement.h"

#include "support/TestSupport.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using namespace tallyburn;
using namespace tallyburn::test;

namespace {

// A Qt connection over a file with one table without type affinity, so a value is stored
// exactly as bound.
struct Connection {
    // Declared before db so that it is destroyed after it: the folder has to outlast the open
    // database file.
    TempFolders folders;
    // All tests use this one connection name, so two Connection objects must not be alive at the
    // same time.
    QString name = QStringLiteral("statement-test");
    QSqlDatabase db;
    Connection()
    {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(folders.dir.path() + QStringLiteral("/t.db"));
        db.open();
        // k is an alias of SQLite's rowid, so the id of an insert finds its row again. UNIQUE on v
        // gives the failure test a rule to break.
        QSqlQuery(db).exec(QStringLiteral("CREATE TABLE T (k INTEGER PRIMARY KEY, v, UNIQUE (v))"));
    }
    ~Connection()
    {
        db.close();
        // Qt warns that a connection is still in use if removeDatabase is called while a
        // QSqlDatabase refers to it, so the member is emptied first.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
};

} // namespace

class TestSqliteStatement : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void valuesComeBackAsTheDriverGivesThem_data();
    void valuesComeBackAsTheDriverGivesThem();
    void failuresAreReportedAndClearedByReset();
    void boundTextIsItsUtf8_data();
    void boundTextIsItsUtf8();
};

void TestSqliteStatement::valuesComeBackAsTheDriverGivesThem_data()
{
    QTest::addColumn<QVariant>("bound");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("null") << QVariant() << QVariant();
    // A null QString has a type but no value. It must be stored as NULL, unlike the empty text in
    // the last row.
    QTest::newRow("null text") << QVariant(QMetaType(QMetaType::QString)) << QVariant();
    // SQLite has one integer type of up to 64 bits, so an int comes back as qint64, and so does a
    // bool, as 1 for true.
    QTest::newRow("int") << QVariant(7) << QVariant(qint64(7));
    QTest::newRow("large integer") << QVariant(qint64(1) << 40) << QVariant(qint64(1) << 40);
    QTest::newRow("bool") << QVariant(true) << QVariant(qint64(1));
    QTest::newRow("double") << QVariant(14025.1) << QVariant(14025.1);
    QTest::newRow("text beyond ASCII")
        << QVariant(QStringLiteral("OZ/ØÆÅ 日本")) << QVariant(QStringLiteral("OZ/ØÆÅ 日本"));
    QTest::newRow("empty text") << QVariant(QStringLiteral("")) << QVariant(QStringLiteral(""));
}

void TestSqliteStatement::valuesComeBackAsTheDriverGivesThem()
{
    QFETCH(QVariant, bound);
    QFETCH(QVariant, expected);
    Connection c;
    sqlite3* handle = sqliteHandleOf(c.db);
    QVERIFY(handle);
    SqliteStatement insert;
    QVERIFY(insert.prepare(handle, QStringLiteral("INSERT INTO T (v) VALUES (?)")));
    QVERIFY(insert.bindValue(1, bound));
    QVERIFY(insert.run());
    QCOMPARE(insert.changes(), 1);
    const qint64 rowId = insert.lastInsertRowId();
    insert.reset();

    SqliteStatement select;
    QVERIFY(select.prepare(handle, QStringLiteral("SELECT v FROM T WHERE k = ?")));
    QVERIFY(select.bindInt64(1, rowId));
    QVERIFY(select.next());
    const QVariant got = select.value(0);
    // Null is settled first, because the expected null has no type or value to compare.
    QCOMPARE(got.isNull(), expected.isNull());
    if (!expected.isNull()) {
        // QVariant calls an int 7 and a qint64 7 equal, so the type needs a comparison of its own.
        QCOMPARE(got.typeId(), expected.typeId());
        QCOMPARE(got, expected);
    }
    QCOMPARE(select.isNull(0), expected.isNull());
    QCOMPARE(select.isText(0), expected.typeId() == QMetaType::QString && !expected.isNull());
    // A column the statement does not have reads as nothing, never as whatever memory holds.
    QVERIFY(select.value(1).isNull());
    QVERIFY(select.value(-1).isNull());
    // k is unique, so there is no second row. next() returns false both at the end and on an
    // error, and failed() tells the two apart.
    QVERIFY(!select.next());
    QVERIFY(!select.failed());
}

void TestSqliteStatement::failuresAreReportedAndClearedByReset()
{
    Connection c;
    sqlite3* handle = sqliteHandleOf(c.db);
    SqliteStatement broken;
    // Misspelt on purpose: the error has to show up in prepare, and a later next() must report
    // failure as well.
    QVERIFY(!broken.prepare(handle, QStringLiteral("SELEC v FROM T")));
    QVERIFY(broken.lastError().contains(QLatin1String("syntax")));
    QVERIFY(!broken.isPrepared());
    QVERIFY(!broken.next());
    QVERIFY(broken.failed());

    SqliteStatement noDatabase;
    // Without a database there is no handle. prepare refuses a null one, and sqliteHandleOf
    // returns null for a default QSqlDatabase.
    QVERIFY(!noDatabase.prepare(nullptr, QStringLiteral("SELECT 1")));
    QVERIFY(!sqliteHandleOf(QSqlDatabase()));

    SqliteStatement insert;
    QVERIFY(insert.prepare(handle, QStringLiteral("INSERT INTO T (v) VALUES (?)")));
    QVERIFY(insert.bindText(1, QStringLiteral("W1AW")));
    QVERIFY(insert.run());
    insert.reset();
    QVERIFY(insert.bindText(1, QStringLiteral("W1AW")));
    QVERIFY(!insert.run()); // the UNIQUE constraint
    QVERIFY(insert.failed());
    // The low byte of an extended code is the primary code: 2067, for a UNIQUE violation, masked
    // with 0xff gives 19.
    QCOMPARE(insert.errorCode() & 0xff, 19); // SQLITE_CONSTRAINT (the engine may give the extended code)
    QVERIFY(insert.lastError().contains(QLatin1String("UNIQUE")));
    // reset clears the recorded error too, and the same prepared statement then takes the next
    // value.
    insert.reset();
    QVERIFY(!insert.failed());
    QCOMPARE(insert.errorCode(), 0);
    QVERIFY(insert.bindText(1, QStringLiteral("K1TTT")));
    QVERIFY(insert.run());
    insert.reset();

    QSqlQuery count(c.db);
    QVERIFY(count.exec(QStringLiteral("SELECT count(*) FROM T")) && count.next());
    // W1AW once and K1TTT once: the refused insert left no row.
    QCOMPARE(count.value(0).toInt(), 2);
}

void TestSqliteStatement::boundTextIsItsUtf8_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("ASCII") << QStringLiteral("W1AW") << QStringLiteral("K1TTT");
    QTest::newRow("Latin-1 and CJK") << QStringLiteral("OZ/ØÆÅ") << QStringLiteral("日本 JA1");
    // These symbols take two UTF-16 units and four UTF-8 bytes each, so converting unit by unit
    // would spoil them.
    QTest::newRow("beyond the BMP") << QStringLiteral("\U0001F4E1 QRV \U00010348") << QStringLiteral("x");
    // Position 1 holds 600 characters in the first round and none in the second, so a length left
    // over from before would show.
    QTest::newRow("empty after long") << QStringLiteral("CQ ").repeated(200) << QStringLiteral("");
    QTest::newRow("long after short") << QStringLiteral("5") << QStringLiteral("TNX ").repeated(300);
}

void TestSqliteStatement::boundTextIsItsUtf8()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    Connection c;
    SqliteStatement q;
    // ?2 appears twice but is bound once, so two positions give three columns.
    QVERIFY(q.prepare(sqliteHandleOf(c.db), QStringLiteral("SELECT ?1, ?2, typeof(?2)")));
    const auto bytesOf = [&q](int column) {
        int size = 0;
        const char* bytes = q.utf8(column, &size);
        return QByteArray(bytes, size);
    };
    // Bound from temporaries that are gone before the statement runs, and each position
    // bound again with the other text: the statement's own buffers hold what is read.
    for (int round = 0; round < 2; ++round) {
        // In the second round the statement still stands on its row, and SQLite refuses to bind
        // until it is reset.
        q.reset();
        QVERIFY(q.bindText(1, QString(round == 0 ? first : second)));
        QVERIFY(q.bindText(2, QString(round == 0 ? second : first)));
        QVERIFY(q.next());
        QCOMPARE(bytesOf(0), (round == 0 ? first : second).toUtf8());
        QCOMPARE(bytesOf(1), (round == 0 ? second : first).toUtf8());
        QCOMPARE(q.text(2), QStringLiteral("text")); // an empty text is no null
        QCOMPARE(q.text(0), round == 0 ? first : second);
    }
    // Without this reset the next bind could fail because the statement is still active, which
    // would say nothing about position 3.
    q.reset();
    QVERIFY(!q.bindText(3, first)); // no such position
    QVERIFY(q.failed());
}

QTEST_GUILESS_MAIN(TestSqliteStatement)
#include "tst_sqlitestatement.moc"
