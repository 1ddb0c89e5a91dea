#pragma once

#include <QString>

#include <optional>

namespace tallyburn {

struct AdifRecord;

// One contact of an ADIF file in the log's terms.
struct AdifQso {
    enum class Status { Worked = 1, CardConfirmed = 2, LotwConfirmed = 3 };

    QString call; // upper case
    QString band; // spot band name, empty when neither BAND nor FREQ tells it
    QString mode; // spot mode name, empty when the record has none
    QString date; // yyyy-MM-dd, empty when QSO_DATE is missing or not a date
    QString time; // hh:mm:ss, empty when TIME_ON is missing or not a time
    std::optional<double> frequencyKHz;
    std::optional<int> dxcc;     // the logger's entity number; 0 means "no entity" (e.g. /MM)
    bool dxccUnreadable = false; // a DXCC field that is not a number
    QString qslRcvd;
    QString lotwQslRcvd;

    Status status() const;

    // The contact of a record, or nullopt with the reason in `problem` when the record
    // cannot be a contact: no CALL, or a CALL, BAND or MODE that no logger writes.
    static std::optional<AdifQso> fromRecord(const AdifRecord& record, QString& problem);
};

} // namespace tallyburn
