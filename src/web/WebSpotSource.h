#pragma once

#include "web/SpotPage.h"

#include <optional>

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
    const QLocale& locale() const;
    QDateTime now() const;

private:
    Services m_services;
};

} // namespace tallyburn
