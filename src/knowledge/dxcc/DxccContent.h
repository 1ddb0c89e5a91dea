#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tallyburn {

// The rows of a DXCC database, ready to be written (see DxccSchema.h for the tables).
struct DxccContent {
    struct Entity {
        QString dxccPrefix;
        QString name;
        std::optional<int> number;
        QString continent;
        int cqZone = 0;
        int ituZone = 0;
        double latitude = 0;
        double longitude = 0;
        double utcOffset = 0;
    };
    // A row of Prefix (key = the callsign beginning) or of ExactCall (key = the callsign).
    struct Key {
        QString key;
        QString dxccPrefix;
        QString location;
        int cqZone = 0;
        int ituZone = 0;
    };
    struct Location {
        QString name;
        QString continent;
        double latitude = 0;
        double longitude = 0;
        double utcOffset = 0;
    };

    std::vector<Entity> entities;
    std::vector<Key> prefixes;
    std::vector<Key> exactCalls;
    std::vector<Location> locations;
    int waeOnlyEntities = 0;
    // What the operator should know about the import: where each WAE-only entity went,
    // and keys given twice.
    QStringList notes;
};

} // namespace tallyburn
