#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace tallyburn {

// The main window's title: who we are, the UTC clock, which siblings are linked, and
// whether awards can be checked — or, once anything went wrong, where to read about it.
struct MainCaption {
    QString version;
    QDateTime utcNow;
    QString linkSuffix; // empty, or " [TLV,BRM]"
    bool errorsLogged = false;
    QString errorLogPathname; // <program folder>/ErrorLog.txt
    bool logOpen = false;
    QString logSimpleName;

    // "Tallyburn 1.2.3 @ 21-Dec-2026 14:31 Z [TLV] (log: Main.db)"
    QString text(const QLocale& locale) const;

    // The comma-separated codes of the connected siblings in brackets, for the caption.
    static QString linkSuffixFor(const QString& codes);
};

} // namespace tallyburn
