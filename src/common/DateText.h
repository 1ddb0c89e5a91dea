#pragma once

#include <QDate>
#include <QString>

namespace tallyburn {

class LocaleInfo;

// Spot dates arrive as text in one of two forms: the spot date pattern of the user's locale
// (written by the cluster and IRC sources) or "dd-MMM-yyyy" with English month
// abbreviations whatever the locale (the operator's local notes, e.g. 05-Mar-2004).

// The day the text names, or an invalid date when it is neither form. Surrounding blanks
// are ignored; English month abbreviations match without regard to case.
QDate parseDateText(const QString& value, const LocaleInfo& locale);

// True when ParseDateText gives a valid day.
bool isValidDate(const QString& value, const LocaleInfo& locale);

// The date of a local note: "dd-MMM-yyyy" in English, e.g. 05-Mar-2004.
QString formatLocalNoteDate(const QDate& date);

} // namespace tallyburn
