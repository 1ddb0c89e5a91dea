#pragma once

#include "SpotFixture.h"

#include "spots/SpotMaintenance.h"
#include "support/CollectedMessages.h"
#include "view/DisplayModel.h"

#include <QSqlDatabase>

namespace tallyburn::test {

// The spot pipeline of SpotFixture plus maintenance and a grid model wired to the store as
// a run wires them.
struct MaintenanceRig : SpotFixture {
    CollectedMessages messages;
    SpotMaintenance maintenance{store, locale, messages, log, &queue};
    DisplayModel model{QSqlDatabase(), &log};

    MaintenanceRig()
    {
        model.setSpotDatePattern(locale.spotDatePattern());
        QObject::connect(&store, &SpotStore::entryAdded, &model, &DisplayModel::onEntryAdded);
        QObject::connect(&store, &SpotStore::entryChanged, &model, &DisplayModel::onEntryChanged);
        QObject::connect(&store, &SpotStore::aboutToClose, &model,
                         [this] { model.setDatabase(QSqlDatabase()); });
        QObject::connect(&store, &SpotStore::entriesReset, &model, [this] {
            if (!store.isSpotDatabaseOpen())
                return;
            model.setDatabase(store.database());
            model.onEntriesReset();
        });
        model.setDatabase(store.database());
        model.requery();
    }

    // Stores an entry as the recorder would, with the next Index.
    SpotRecord add(std::initializer_list<std::pair<SpotField, QVariant>> fields)
    {
        SpotRecord r;
        for (const auto& [field, value] : fields)
            r.set(field, value);
        store.beginChange();
        r.set(SpotField::Index, *store.nextEntryIndex());
        store.addEntry(r);
        store.commitChange();
        return r;
    }

    // An entry of the given prefix, callsign, band and mode, with the award fields unknown
    // and the worked flags "N".
    SpotRecord addAward(const QString& prefix, const QString& call, const QString& band, const QString& mode)
    {
        const QString no = QStringLiteral("N");
        const QString unknown = QStringLiteral("?");
        return add({{SpotField::Callsign, call},
                    {SpotField::DXCCPrefix, prefix},
                    {SpotField::LastTime, utc(2004, 3, 5, 14, 0)},
                    {SpotField::Band, band},
                    {SpotField::Mode, mode},
                    {SpotField::BandWorked, no},
                    {SpotField::ModeWorked, no},
                    {SpotField::BandProgress, unknown},
                    {SpotField::ModeProgress, unknown},
                    {SpotField::BandSought, no},
                    {SpotField::ModeSought, no},
                    {SpotField::CountryProgress, unknown},
                    {SpotField::CountryWorked, no}});
    }

    SpotRecord stored(const SpotRecord& r) { return *store.fetch(r.rowId); }
};

} // namespace tallyburn::test
