#pragma once

#include "view/SourceStatus.h"

#include <QStatusBar>

#include <array>

class QLabel;
class QToolButton;

namespace tallyburn {

class LocaleInfo;
class SiblingLinks;

// The main window's status bar: each enabled spot source with the state of its connection,
// the spots recorded in the last minute, the entries of the spot database, the radio's
// frequency and mode while its link is up, and a warning once spots were dropped or the
// error log was written to. A click on the warning asks for the error log.
class SourceStatusBar : public QStatusBar {
    Q_OBJECT
public:
    SourceStatusBar(const SourceStatus& status, const SiblingLinks& siblings, const LocaleInfo& locale,
                    QWidget* parent = nullptr);

    // "DXC2" for an uncaptioned slot 1, "IRC" for the IRC link: what a source is called
    // when its caption setting is empty.
    static QString sourceName(int index, const QString& caption);

Q_SIGNALS:
    void errorLogRequested();

private:
    void showSource(int index);
    void showCounts();
    void showRadio();
    void showWarning();

    const SourceStatus& m_status;
    const SiblingLinks& m_siblings;
    const LocaleInfo& m_locale;
    std::array<QLabel*, SourceStatus::kSourceCount> m_sources{};
    QLabel* m_reports = nullptr;
    QLabel* m_entries = nullptr;
    QLabel* m_radio = nullptr;
    QToolButton* m_warning = nullptr;
};

} // namespace tallyburn
