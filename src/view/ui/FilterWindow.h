#pragma once

#include "view/FilterBoxSet.h"

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;

namespace tallyburn {

class FilterState;
class SettingsStore;

// The band, mode or origin filter window, by its kind: a row of check boxes with a label
// under each (its buddy), the group buttons beneath, and the ignore-clicks flag. The boxes
// share one object name and are told apart by their id in a button group, the index of
// the FilterState box. The boxes are the operator's view of the FilterState boxes and are
// mirrored into it on every change, so that SaveFilters always writes what the window
// shows; the filter itself is rebuilt and applied only for a click of the operator's
// (applyRequested), never while the program sets the boxes under the ignore flag.
//
// The band and origin windows have a fixed border and no maximise button; the mode window
// is an ordinary one. Closing from the title bar hides the window and keeps its position;
// it is destroyed only when the program ends.
class FilterWindow final : public QWidget {
    Q_OBJECT
public:
    FilterWindow(FilterKind kind, FilterState& state, SettingsStore& settings, QWidget* parent = nullptr);

    FilterKind kind() const { return m_set.kind; }
    const FilterBoxSet& boxSet() const { return m_set; }
    QCheckBox* box(int index) const;
    QLabel* label(int index) const;
    QPushButton* groupButton(int index) const;

    // True after the window is made and while the program itself changes the boxes.
    bool ignoreClicks() const { return m_ignoreClicks; }
    void setIgnoreClicks(bool ignore) { m_ignoreClicks = ignore; }

    // Sets every box from the filter state (under the ignore flag; the caller rebuilds).
    void showBoxesOf(const FilterState& state);
    // The program ends: the window closes for good, keeping its place if it was open.
    void unload();

Q_SIGNALS:
    // The operator changed this window's boxes: rebuild its part of the filter and apply it.
    void applyRequested(tallyburn::FilterKind kind);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void onBoxToggled(int index, bool checked);
    void onGroupButton(int index);

    const FilterBoxSet& m_set;
    FilterState& m_state;
    SettingsStore& m_settings;
    // The window's keys in section "Windows".
    QString m_settingsName;
    QButtonGroup* m_boxes;   // by box index
    QButtonGroup* m_buttons; // by position, left to right
    bool m_ignoreClicks = true;
    bool m_unloading = false;
};

} // namespace tallyburn
