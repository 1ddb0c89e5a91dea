#pragma once

#include <QString>

namespace tallyburn::awards {

// Award slots: 3..13 are the bands 160M ... 2M, 14..17 the mode families Phone, CW, RTTY and
// PSK. The logging program keeps one "Award<name>" setting per slot.
constexpr int SlotCount = 18;
constexpr int FirstBandSlot = 3;
constexpr int LastBandSlot = 13;
constexpr int FirstModeSlot = 14;
constexpr int LastSlot = 17;

// "160M" ... "2M", "Phone", "CW", "RTTY", "PSK"; empty outside 3..17.
QString slotName(int slot);

// How the data modes of spots count. Each in its own family: PSK in PSK, MFSK (FT8 and its
// kin) in none. Or all as RTTY, as the digital DXCC award counts every data mode.
enum class DataModes { OwnFamilies, AsRtty };

// The band slot whose name equals `band` exactly (letter case counts), else -1.
int bandIndex(const QString& band);
// "USB", "LSB", "SSB", "AM", "FM" 14; "CW" 15; "RTTY" 16; "PSK" 17; else -1 (exact case).
// With AsRtty, "MFSK" and "PSK" 16.
int modeIndex(const QString& mode, DataModes dataModes = DataModes::OwnFamilies);

// The Progress field of a spot's mode family: the upper-cased mode "SSB", "USB", "LSB",
// "AM" or "FM" gives "PHONE"; "CW", "RTTY", "PSK" themselves; any other mode the empty text.
// With AsRtty, "MFSK" and "PSK" give "RTTY".
QString modeFamilyField(const QString& mode, DataModes dataModes = DataModes::OwnFamilies);

} // namespace tallyburn::awards
