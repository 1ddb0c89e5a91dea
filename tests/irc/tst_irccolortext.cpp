/*
 * Checks how a chat line with mIRC color codes is cut into runs of one color each, which color
 * belongs to a code number, and whose name a line starts with. The cutting rules are tested with a
 * fixed default color, green, which applies before the first code and again after a code without a
 * number. The numbers themselves are checked apart from that, including those beyond the known
 * sixteen, which give black. Each test takes its rows from the matching _data slot, and none
 * depends on another.
 */
#include "irc/IrcColorText.h"

#include <QTest>

using namespace tallyburn;

// Lets a vector of runs be a column type; the name is written in full because the macro expands
// outside the namespace.
Q_DECLARE_METATYPE(std::vector<tallyburn::ColoredRun>)

namespace {
constexpr RgbColor kBlack{0, 0, 0};
constexpr RgbColor kGreen{0, 128, 0};
constexpr RgbColor kRed{255, 0, 0};
constexpr RgbColor kBlue{0, 0, 255};
} // namespace

class TestIrcColorText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void runs_data();
    void runs();
    void colorValues_data();
    void colorValues();
    void chatPartner_data();
    void chatPartner();
};

void TestIrcColorText::runs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::vector<ColoredRun>>("expected");

    QTest::newRow("plain") << "<Q1AB> hello" << std::vector<ColoredRun>{{"<Q1AB> hello", kGreen}};
    // The literal is split after \x03 because a hex escape takes in every hex digit that follows:
    // "\x034" would be one character and not a code followed by 4.
    QTest::newRow("red word and back")
        << "<Q1AB> \x03"
           "4red\x03 back"
        << std::vector<ColoredRun>{{"<Q1AB> ", kGreen}, {"red", kRed}, {" back", kGreen}};
    // 12 is the text color, blue. The comma and the 5 are consumed with the code, so neither shows
    // in the text.
    QTest::newRow("background ignored") << "\x03"
                                           "12,5x"
                                        << std::vector<ColoredRun>{{"x", kBlue}};
    QTest::newRow("two-digit background") << "\x03"
                                             "4,12y"
                                          << std::vector<ColoredRun>{{"y", kRed}};
    QTest::newRow("unknown number is black") << "\x03"
                                                "20z"
                                             << std::vector<ColoredRun>{{"z", kBlack}};
    // 04 is the number, red, and the third digit is already text.
    QTest::newRow("only two digits are read") << "\x03"
                                                 "045"
                                              << std::vector<ColoredRun>{{"5", kRed}};
    // The comma goes with the code even when no background number follows it.
    QTest::newRow("comma without digits") << "\x03"
                                             "4,a"
                                          << std::vector<ColoredRun>{{"a", kRed}};
    // A code with nothing after it leaves no empty run behind.
    QTest::newRow("code at the end") << "a\x03" << std::vector<ColoredRun>{{"a", kGreen}};
    // Only color codes are taken out; the bold marks stay in the text of the run. The split
    // literal is needed here too, as b is a hex digit.
    QTest::newRow("bold stays") << "\x02"
                                   "bold\x02"
                                << std::vector<ColoredRun>{{"\x02"
                                                            "bold\x02",
                                                            kGreen}};
    QTest::newRow("empty") << "" << std::vector<ColoredRun>{};
}

void TestIrcColorText::runs()
{
    QFETCH(QString, text);
    QFETCH(std::vector<ColoredRun>, expected);
    const std::vector<ColoredRun> actual = ircColoredRuns(text, kGreen);
    // Stops the test on a different count, so the loop can index both vectors with the same i.
    QCOMPARE(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        QCOMPARE(actual[i].text, expected[i].text);
        QVERIFY(actual[i].color == expected[i].color);
    }
}

void TestIrcColorText::colorValues_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<RgbColor>("color");

    QTest::newRow("0 white") << 0 << RgbColor{255, 255, 255};
    QTest::newRow("3 green") << 3 << RgbColor{0, 128, 0};
    QTest::newRow("7 orange") << 7 << RgbColor{255, 192, 0};
    QTest::newRow("10 teal") << 10 << RgbColor{0, 192, 192};
    QTest::newRow("15 light grey") << 15 << RgbColor{192, 192, 192};
    QTest::newRow("16 black") << 16 << RgbColor{0, 0, 0};
    QTest::newRow("99 black") << 99 << RgbColor{0, 0, 0};
}

void TestIrcColorText::colorValues()
{
    QFETCH(int, number);
    QFETCH(RgbColor, color);
    QVERIFY(ircColorValue(number) == color);
}

// The partner is the name between < and the closing bracket or a colon: "<Q1AB:#cqdx> hi" gives
// Q1AB. Without an opening or a closing bracket there is none.
void TestIrcColorText::chatPartner_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("partner"); // empty: none

    QTest::newRow("channel chat") << "<Q1AB> hello"
                                  << "Q1AB";
    QTest::newRow("private chat") << "<Q1AB:#cqdx> hi"
                                  << "Q1AB";
    QTest::newRow("status line") << "Q1AB has joined"
                                 << "";
    QTest::newRow("no closing bracket") << "<Q1AB hello"
                                        << "";
}

void TestIrcColorText::chatPartner()
{
    QFETCH(QString, line);
    QFETCH(QString, partner);
    const std::optional<QString> found = chatPartnerOfLine(line);
    // An empty column means that no partner may be found, so an optional holding an empty name
    // would fail here as well.
    QCOMPARE(found.has_value(), !partner.isEmpty());
    if (found)
        QCOMPARE(*found, partner);
}

QTEST_GUILESS_MAIN(TestIrcColorText)
#include "tst_irccolortext.moc"
