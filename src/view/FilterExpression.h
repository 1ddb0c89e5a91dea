#pragma once

#include "spots/SpotRecord.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

namespace tallyburn {

// A parsed filter expression of the spot database:
//
//   expression := term { OR term }
//   term       := factor { AND factor }
//   factor     := "(" expression ")" | TRUE | FALSE | field op literal | literal op field
//   op         := "=" | "<" | ">"
//   literal    := 'text' (a quote inside doubled) | number ("." decimal, optional "-")
//               | #date# (the spot date pattern, yyyy-MM-dd or dd-MMM-yyyy, optionally
//                 followed by a time HH:mm or HH:mm:ss; without one the time is 00:00)
//
// Field names, AND, OR, TRUE and FALSE are read in any case. A field is compared only
// with a literal of its own kind: text fields with text, Frequency and Index with numbers,
// the three times with dates. Text compares without case as SQLite's NOCASE does, and a
// comparison with a null field is false.
//
// The expression has two back ends of the same meaning: matches() evaluates it on an
// entry in memory, toSql() turns it into a WHERE clause whose literals are all bound
// values, so nothing typed ever becomes SQL text.
class FilterExpression {
public:
    // Limits that keep hostile text from exhausting the stack or SQLite's expression
    // depth and parameter count.
    static constexpr int MaxNesting = 32;
    static constexpr int MaxTerms = 256; // comparisons, TRUE and FALSE
    static constexpr int MaxLength = 16384;

    struct SqlCondition {
        QString where;
        QVariantList values;
    };

    // An expression that matches every entry (also what an empty text parses to).
    FilterExpression();

    // Parses text. On failure the result is invalid, carries an error message, matches
    // nothing and compiles to a clause that selects nothing.
    static FilterExpression parse(const QString& text, const QString& spotDatePattern = QString());

    bool isValid() const { return m_error.isEmpty(); }
    QString errorMessage() const { return m_error; }
    QString text() const { return m_text; }

    bool matches(const SpotRecord& record) const;
    SqlCondition toSql() const;
    // True when every entry matches, whatever it holds: TRUE, and ANDs and ORs that reduce to
    // it (the filter of a grid with every box checked).
    bool matchesEverything() const;

    // The time a #date# literal stands for, in UTC; nullopt when the text is no date.
    static std::optional<QDateTime> parseDate(const QString& text, const QString& spotDatePattern);
    // "#" + date written with the pattern + "#", as the prune boundary is written.
    static QString dateLiteral(const QDate& date, const QString& spotDatePattern);

    // The parsed form, for an evaluator that holds the entries' fields its own way (the
    // display model's column set). Empty when the expression is invalid.
    enum class Kind { Constant, Compare, And, Or };
    enum class Op { Equal, Less, Greater };
    struct Node {
        Kind kind = Kind::Constant;
        bool constant = true;
        SpotField field = SpotField::Callsign;
        Op op = Op::Equal;
        QVariant literal; // in the stored form of the field: text, double or time text
        std::vector<int> children;
    };
    const std::vector<Node>& nodes() const { return m_nodes; }
    int root() const { return m_root; }

private:
    class Parser;

    bool evaluate(int node, const SpotRecord& record) const;
    void compile(int node, SqlCondition& out) const;

    QString m_text;
    QString m_error;
    std::vector<Node> m_nodes;
    int m_root = 0;
};

} // namespace tallyburn
