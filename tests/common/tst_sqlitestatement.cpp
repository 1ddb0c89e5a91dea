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
    TempFolders folders;
    QString name = QStringLiteral("statement-test");
    QSqlDatabase db;
    Connection()
    {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(folders.dir.path() + QStringLiteral("/t.db"));
        db.open();
        QSqlQuery(db).exec(QStringLiteral("CREATE TABLE T (k INTEGER PRIMARY KEY, v, UNIQUE (v))"));
    }
    ~Connection()
    {
        db.close();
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
};

void TestSqliteStatement::valuesComeBackAsTheDriverGivesThem_data()
{
    QTest::addColumn<QVariant>("bound");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("null") << QVariant() << QVariant();
    QTest::newRow("null text") << QVariant(QMetaType(QMetaType::QString)) << QVariant();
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
    QCOMPARE(got.isNull(), expected.isNull());
    if (!expected.isNull()) {
        QCOMPARE(got.typeId(), expected.typeId());
        QCOMPARE(got, expected);
    }
    QCOMPARE(select.isNull(0), expected.isNull());
    QCOMPARE(select.isText(0), expected.typeId() == QMetaType::QString && !expected.isNull());
    // A column the statement does not have reads as nothing, never as whatever memory holds.
    QVERIFY(select.value(1).isNull());
    QVERIFY(select.value(-1).isNull());
    QVERIFY(!select.next());
    QVERIFY(!select.failed());
}

void TestSqliteStatement::failuresAreReportedAndClearedByReset()
{
    Connection c;
    sqlite3* handle = sqliteHandleOf(c.db);
    SqliteStatement broken;
    QVERIFY(!broken.prepare(handle, QStringLiteral("SELEC v FROM T")));
    QVERIFY(broken.lastError().contains(QLatin1String("syntax")));
    QVERIFY(!broken.isPrepared());
    QVERIFY(!broken.next());
    QVERIFY(broken.failed());

    SqliteStatement noDatabase;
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
    QCOMPARE(insert.errorCode() & 0xff, 19); // SQLITE_CONSTRAINT (the engine may give the extended code)
    QVERIFY(insert.lastError().contains(QLatin1String("UNIQUE")));
    insert.reset();
    QVERIFY(!insert.failed());
    QCOMPARE(insert.errorCode(), 0);
    QVERIFY(insert.bindText(1, QStringLiteral("K1TTT")));
    QVERIFY(insert.run());
    insert.reset();

    QSqlQuery count(c.db);
    QVERIFY(count.exec(QStringLiteral("SELECT count(*) FROM T")) && count.next());
    QCOMPARE(count.value(0).toInt(), 2);
}

QTEST_GUILESS_MAIN(TestSqliteStatement)
#include "tst_sqlitestatement.moc"
