#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace tallyburn {

class ExplanationTarget;

// The switch that hides and shows the explanation texts of the controls. Each covered
// window registers under the name of its list; windows alike (the four cluster windows)
// share one list, taken from the first of them, so that restoring gives every one of them
// the same texts. A window that registers after InitializeTooltips has its list taken then,
// and loses its texts at once while explanations are off, so windows made late look like
// the rest.
class TooltipStore {
public:
    void addWindow(const QString& listName, ExplanationTarget& window);
    void removeWindow(ExplanationTarget& window);

    // Takes every registered window's texts; with `show` false (setting
    // "Display"/"ShowTooltips") removes them at once.
    void initializeTooltips(bool show);
    // Every control of every registered window without its explanation.
    void removeTooltips();
    // Every control back with its stored explanation, each window from its own list.
    void restoreTooltips();
    bool explanationsShown() const { return m_shown; }

    // The stored texts of one list, by control; empty before it was taken.
    QStringList storedList(const QString& listName) const;

private:
    struct Registered {
        QString listName;
        ExplanationTarget* window;
    };

    void takeListIfMissing(const Registered& r);
    static void clear(ExplanationTarget& window);
    void restore(const Registered& r) const;

    std::vector<Registered> m_windows;
    std::map<QString, QStringList> m_lists;
    bool m_initialized = false;
    bool m_shown = true;
};

} // namespace tallyburn
