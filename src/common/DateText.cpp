/*
 * Reads a day from text by trying the locale's spot form first and the English note forms after
 * it, so text that fits both is taken as a spot date.
 */
#include "common/DateText.h"

#include "common/LocaleInfo.h"

#include <QLocale>

namespace tallyburn {

namespace {
const QString kLocalNotePattern = QStringLiteral("dd-MMM-yyyy");
const QString kLocalNoteShortDayPattern = QStringLiteral("d-MMM-yyyy");
} // namespace

QDate parseDateText(const QString& value, const LocaleInfo& locale)
{
    const QString text = value.trimmed();
    if (text.isEmpty())
        return {};
    const QDate spotDate = locale.parseSpotDate(text);
    if (spotDate.isValid())
        return spotDate;
    // The C locale's month abbreviations are the English ones.
    const QLocale english = QLocale::c();
    const QDate noteDate = english.toDate(text, kLocalNotePattern);
    if (noteDate.isValid())
        return noteDate;
    // A day without its leading zero, such as 5-Mar-2004, fails the two-digit pattern and is read
    // here; text in none of the forms comes back as an invalid date.
    return english.toDate(text, kLocalNoteShortDayPattern);
}

bool isValidDate(const QString& value, const LocaleInfo& locale)
{
    return parseDateText(value, locale).isValid();
}

QString formatLocalNoteDate(const QDate& date)
{
    return QLocale::c().toString(date, kLocalNotePattern);
}

} // namespace tallyburn
