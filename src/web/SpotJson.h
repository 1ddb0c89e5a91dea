#pragma once

#include "web/SpotPage.h"

#include <QByteArray>
#include <QJsonObject>

namespace tallyburn {

// The rows of the spot page as JSON, for dashboards and scripts: named fields, times in
// ISO 8601 UTC, the page's two highlights as booleans. An empty grid is an empty list.
class SpotJson {
public:
    // {"time", "sfi", "a", "k", "spots": [{"callsign", "dxccPrefix", "frequency" (kHz),
    // "source", "lastTime", "notes", "network", "unworked", "unconfirmed"}, ...]}
    static QJsonObject document(const SpotPageContent& content);
    static QJsonObject entry(const SpotRecord& record);
    // 200 with Content-Type application/json, Cache-Control no-cache and the body's length.
    static QByteArray response(const SpotPageContent& content);
};

} // namespace tallyburn
