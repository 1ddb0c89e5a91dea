/*
 * Reads comma-separated text line by line into a table from prefix to entity number. It is all or
 * nothing: the first malformed line ends the parse with its line number and no table, while blank
 * lines are skipped but still counted.
 */
#include "knowledge/dxcc/EntityNumbers.h"

#include "knowledge/dxcc/CountryFileParser.h"

#include <QList>

namespace tallyburn {

std::optional<EntityNumbers::Table> EntityNumbers::parse(const QByteArray& text, QString* error)
{
    const auto fail = [error](int line, const QString& why) {
        if (error)
            *error = QStringLiteral("line %1: %2").arg(line).arg(why);
        return std::nullopt;
    };
    if (text.size() > CountryFileParser::MaximumSize)
        return fail(1, QStringLiteral("the file is too large for a country file"));
    Table numbers;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = QString::fromLatin1(lines[i]).trimmed();
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(QLatin1Char(','));
        bool ok = false;
        // With fewer than three fields `ok` stays false, so a short line is rejected below.
        const int number = fields.size() >= 3 ? fields[2].trimmed().toInt(&ok) : 0;
        if (!ok || number < 0 || fields[0].trimmed().isEmpty())
            return fail(static_cast<int>(i + 1),
                        QStringLiteral("expected \"prefix,name,entity number,...\""));
        // A repeated prefix keeps its last number.
        numbers.insert(fields[0].trimmed().toUpper(), number);
    }
    return numbers;
}

} // namespace tallyburn
