#pragma once

#include <QString>

#include <optional>

namespace tallyburn::adif {

// ADIF band and mode values in the vocabulary the spots carry, so that a logged contact and
// a spot of it compare equal.

// An ADIF BAND ("20m", "70cm") as a spot band ("20M", "70CM"); ADIF's 13cm is the spot band
// "12CM". Empty for an empty or implausible value.
QString spotBand(const QString& adifBand);
// The spot band of a frequency in MHz (ADIF FREQ), from ADIF's band edges; empty outside.
QString bandOfFrequencyMHz(double mhz);

// The spot mode of an ADIF MODE and SUBMODE: USB/LSB give SSB, PSK31 and its kin PSK, the
// MFSK, HELL, RTTY and CW submodes their family's name; FT8, FT4, JT65 and the like keep
// their own name, as do modes the spots have no word for. Upper case; empty when both are
// empty.
QString spotMode(const QString& adifMode, const QString& adifSubmode);

// The mode a spot of a contact logged in this spot mode (spotMode's result) carries, for
// the worked-in-mode check: "MFSK" for ADIF's MFSK mode and its submodes (FT4, FST4, JS8,
// Q65, MFSK16 ...) and for the WSJT modes FT8, JT4, JT6M, JT9, JT44, JT65, ISCAT, MSK144,
// FSK441 and their submodes, which the spots file under MFSK; any other mode unchanged.
QString workedSpotMode(const QString& mode);

// An ADIF frequency in MHz ("14.025", "7.0"); nullopt unless it is a positive number.
std::optional<double> frequencyMHz(const QString& text);

} // namespace tallyburn::adif
