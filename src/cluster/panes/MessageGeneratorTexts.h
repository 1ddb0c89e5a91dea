#pragma once

#include <QString>

#include <array>
#include <functional>

namespace tallyburn {

class SettingsStore;

// The eight test lines of the message generator (section "MessageGenerator", Message0..7)
// and their sending: a line goes to slot 0's intake as if its node had sent it, whether or
// not that slot is enabled or connected.
class MessageGeneratorTexts {
public:
    static constexpr int kRows = 8;
    // Slot 0's ClusterIncoming::processIncoming(QString).
    using Feed = std::function<void(const QString& text)>;

    MessageGeneratorTexts(SettingsStore& store, Feed feed);

    void load();
    void save();

    QString text(int row) const;
    void setText(int row, const QString& text);

    // The row's text and CR LF to the feed; an empty row (or no such row) does nothing.
    bool send(int row);

private:
    static bool isRow(int row) { return row >= 0 && row < kRows; }

    SettingsStore& m_store;
    Feed m_feed;
    std::array<QString, kRows> m_texts;
};

} // namespace tallyburn
