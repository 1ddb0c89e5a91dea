#pragma once

#include "knowledge/log/AwardSlots.h"
#include "knowledge/log/DxccEntityTable.h"
#include "knowledge/log/LogImportReport.h"

#include <QString>

#include <functional>

namespace tallyburn {

// Writes an operator's log file from an ADIF export of any logger: one QSOs row per contact
// and one Progress row per DXCC entity of the country file (plus any other entity the
// resolver names), each band and mode-family field holding the best status of the entity's
// contacts there: "V" confirmed through LoTW, "F" by card, "W" worked, empty not worked.
//
// A contact counts for the entity its DXCC number names (mapped to a prefix through the
// country file), else for the prefix the callsign resolver gives. The file is written under
// a temporary name and renamed over the target only when complete, so a failed import
// leaves an existing log as it was. An existing target is replaced only when this importer
// wrote it (isImportersLog): a logger's own log is never overwritten. Replacing a log of an
// earlier version is how it gets the resolver's spelling of sub-entity prefixes.
class LogImporter {
public:
    // The entity prefix of a callsign, empty when it resolves to none.
    using CallsignResolver = std::function<QString(const QString& callsign)>;

    // An ADIF file larger than this is refused rather than read.
    static constexpr qint64 MaxAdifSize = qint64(2) * 1024 * 1024 * 1024;

    LogImporter(const DxccEntityTable& entities, CallsignResolver resolver = {});

    // With AsRtty (digital DXCC) the QSOs of the MFSK family (FT8, FT4, JT65, ...) and of
    // PSK count in the RTTY field too, as spots of MFSK and PSK then read it. PSK QSOs stay
    // in the PSK field, so a log keeps answering PSK spots right when the setting is off.
    void setDataModes(awards::DataModes dataModes) { m_dataModes = dataModes; }

    // True when the log file was written. False, with the reason in error(), when nothing
    // was written: the ADIF cannot be read, holds no QSO, the target is a file this importer
    // did not write, or the log cannot be written.
    bool importAdif(const QString& adifPathname, const QString& logPathname);

    // True for a log this importer wrote: one with its mark, or one of an earlier version,
    // which had no mark but exactly the importer's two tables and their columns.
    static bool isImportersLog(const QString& pathname);

    const LogImportReport& report() const { return m_report; }
    QString error() const { return m_error; }

private:
    const DxccEntityTable& m_entities;
    CallsignResolver m_resolver;
    awards::DataModes m_dataModes = awards::DataModes::OwnFamilies;
    LogImportReport m_report;
    QString m_error;
};

} // namespace tallyburn
