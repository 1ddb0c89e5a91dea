// A long page made a slice at a time holds the same bytes as the page made at once: at the
// edges of a slice, for both forms, for "Spots per page" 0 and a count, and when an entry
// leaves the grid while the page is being made.
#include "WebTestRig.h"
#include "web/SpotJson.h"
#include "web/SpotPage.h"
#include "web/SpotPageBuilder.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

using namespace tallyburn;

Q_DECLARE_METATYPE(SpotPageBuilder::Form)

namespace {

using Form = SpotPageBuilder::Form;

QByteArray responseAtOnce(test::WebTestRig& rig, Form form)
{
    const std::optional<SpotPageContent> content = rig.source.content();
    if (!content)
        return "no content";
    return form == Form::Html ? SpotPage::response(*content, rig.locale.locale())
                              : SpotJson::response(*content);
}

// Every piece the builder hands out once it is made; "not made" when it says so.
QByteArray madeResponse(SpotPageBuilder& builder)
{
    QSignalSpy finished(&builder, &SpotPageBuilder::finished);
    if (!builder.start())
        return "not started: " + builder.errorString().toUtf8();
    if (!finished.wait(60000))
        return "not finished";
    if (!finished.first().first().toBool())
        return "not made";
    QByteArray bytes;
    for (QByteArray piece = builder.nextPiece(); !piece.isEmpty(); piece = builder.nextPiece())
        bytes += piece;
    return bytes;
}

} // namespace

class TestSpotPageBuilder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sameBytesAsThePageAtOnce_data();
    void sameBytesAsThePageAtOnce();
    void entryGoneWhileMakingIsLeftOut_data();
    void entryGoneWhileMakingIsLeftOut();
};

void TestSpotPageBuilder::sameBytesAsThePageAtOnce_data()
{
    QTest::addColumn<Form>("form");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("spotCount");
    constexpr int slice = SpotPageBuilder::SliceRows;
    for (const Form form : {Form::Html, Form::Json}) {
        const char* name = form == Form::Html ? "html" : "json";
        for (const int entries : {1, slice - 1, slice, slice + 1, 2 * slice + 1})
            QTest::addRow("%s, %d entries, all", name, entries) << form << entries << 0;
        QTest::addRow("%s, the last 300 of %d", name, 2 * slice + 1) << form << 2 * slice + 1 << 300;
    }
    // The list of no entries has a JSON form.
    QTest::newRow("json, no entries") << Form::Json << 0 << 0;
}

void TestSpotPageBuilder::sameBytesAsThePageAtOnce()
{
    QFETCH(Form, form);
    QFETCH(int, entries);
    QFETCH(int, spotCount);
    test::WebTestRig rig;
    QVERIFY(rig.addVaried(entries));
    rig.parameters.webSpotCount = spotCount;
    const QByteArray expected = responseAtOnce(rig, form);
    SpotPageBuilder builder(rig.source, form);
    const QByteArray made = madeResponse(builder);
    QCOMPARE(made.size(), expected.size());
    QVERIFY(made == expected);
    // Handed out whole, it stays so.
    QCOMPARE(builder.nextPiece(), QByteArray());
}

void TestSpotPageBuilder::entryGoneWhileMakingIsLeftOut_data()
{
    QTest::addColumn<Form>("form");
    QTest::newRow("html") << Form::Html;
    QTest::newRow("json") << Form::Json;
}

void TestSpotPageBuilder::entryGoneWhileMakingIsLeftOut()
{
    QFETCH(Form, form);
    test::WebTestRig rig;
    constexpr int entries = 3 * SpotPageBuilder::SliceRows;
    QVERIFY(rig.addVaried(entries));
    rig.parameters.webSpotCount = 0;
    SpotPageBuilder builder(rig.source, form);
    QSignalSpy finished(&builder, &SpotPageBuilder::finished);
    QVERIFY(builder.start());
    // Before the first slice: an entry of the last slice leaves the table.
    const qint64 gone = rig.model.rowIdAt(entries - 10);
    QSqlQuery query(rig.database.database());
    QVERIFY(query.exec(QStringLiteral("DELETE FROM Spots WHERE rowid = %1").arg(gone)));
    QVERIFY(finished.wait(60000));
    QVERIFY(finished.first().first().toBool());
    QByteArray made;
    for (QByteArray piece = builder.nextPiece(); !piece.isEmpty(); piece = builder.nextPiece())
        made += piece;
    // Content-length counts what was made, the one entry fewer.
    QVERIFY(rig.model.requery());
    QCOMPARE(rig.model.rowCount(), entries - 1);
    const QByteArray expected = responseAtOnce(rig, form);
    QCOMPARE(made.size(), expected.size());
    QVERIFY(made == expected);
}

QTEST_GUILESS_MAIN(TestSpotPageBuilder)
#include "tst_spotpagebuilder.moc"
