#pragma once

#include "web/SpotPage.h"

#include <optional>
#include <span>
#include <vector>

namespace tallyburn {

class Clock;
class DisplayModel;
class LocaleInfo;
class ParameterSet;
class Propagation;

// What the web pages show, read at the moment of the request: the grid's last entries (as
// many as "Spots per page" says, 0 for all), the propagation texts and the time.
class WebSpotSource {
public:
    struct Services {
        DisplayModel& model;
        const Propagation& propagation;
        const ParameterSet& parameters;
        const Clock& clock;
        const LocaleInfo& locale;
    };
    static constexpr int DefaultSpotCount = 25;
    static constexpr int DefaultRefreshInterval = 300;

    explicit WebSpotSource(const Services& services);

    // Empty when an entry of the grid cannot be read; `rows` is empty when the grid is.
    std::optional<SpotPageContent> content() const;
    // The same in parts, for a listing read a slice at a time: the content without its rows,
    // the rowids of the rows in grid order as they stand now, and those entries read.
    SpotPageContent frame() const;
    std::vector<qint64> rowIds() const;
    // How many rows content() would list now.
    int rowCount() const;
    std::optional<std::vector<SpotRecord>> records(std::span<const qint64> rowIds) const;
    const QLocale& locale() const;
    QDateTime now() const;

private:
    int firstRow() const;

    Services m_services;
};

} // namespace tallyburn
