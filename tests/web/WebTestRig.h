#pragma once

// The web server over a fixture spot database: the display model, the propagation texts,
// the configuration and a clock standing still, as the session would hand them over.
#include "SpotTestDatabase.h"
#include "cluster/parsing/Propagation.h"
#include "common/ErrorLog.h"
#include "common/LocaleInfo.h"
#include "config/ParameterSet.h"
#include "config/SettingsStore.h"
#include "support/CollectedMessages.h"
#include "support/ManualClock.h"
#include "support/TestSupport.h"
#include "view/DisplayModel.h"
#include "web/WebServer.h"
#include "web/WebSpotSource.h"

#include <QByteArray>
#include <QStringList>

namespace tallyburn::test {

struct WebTestRig {
    TempFolders folders;
    ManualClock clock{utc("2004-03-07T18:05:09")};
    ErrorLog errorLog{folders.home() + QStringLiteral("/ErrorLog.txt"), clock};
    LocaleInfo locale{QLocale(QLocale::English, QLocale::UnitedStates)};
    SettingsStore settings{folders.configRoot()};
    Propagation propagation{settings, locale};
    ParameterSet parameters;
    SpotTestDatabase database;
    DisplayModel model{database.database(), &errorLog};
    WebSpotSource source{{model, propagation, parameters, clock, locale}};
    CollectedMessages messages;
    WebServer server{parameters, source, errorLog, messages};

    WebTestRig();
    // An entry of the grid; the view is read again after each.
    void add(SpotRecord record);
    // `count` entries QA1AA.. one minute apart from 12:00 on 7 March 2004.
    void addNumbered(int count);
    QString errorLogText() const;
};

// A port nothing listens on right now, for a server to take.
quint16 freePort();

// What a client receives for `request` sent in the given pieces, until the server closes.
QByteArray exchange(quint16 port, const QList<QByteArray>& pieces);

// Runs a program (curl, chromium) while the event loop keeps serving; its standard output,
// or an empty array with a failure noted when it cannot start or does not end in a minute.
QByteArray runClient(const QString& program, const QStringList& arguments, bool* ok);

} // namespace tallyburn::test
