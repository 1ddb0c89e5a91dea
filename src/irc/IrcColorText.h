#pragma once

#include "common/RgbColor.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace tallyburn {

// The sixteen colours of IRC colour codes (0 white ... 15 light grey); any other number is
// black.
RgbColor ircColorValue(int number);

// A piece of chat text and the colour it is written in.
struct ColoredRun {
    QString text;
    RgbColor color;

    friend bool operator==(const ColoredRun&, const ColoredRun&) = default;
};

// Chat text cut where its IRC colour codes change the colour: character 3 with one or two
// digits selects a colour (a comma and one or two digits after them, the background, are
// read and ignored); character 3 without a digit returns to defaultColor. Other control
// characters (bold, underline, reverse, reset) stay in the text as they are. Runs with no
// text are left out.
std::vector<ColoredRun> ircColoredRuns(QStringView text, RgbColor defaultColor);

// The chat partner a receive-pane line names: the sender of "<Q1AB> hello" or of
// "<Q1AB:#cqdx> hi" (the part before the ":"); nothing for any other line.
std::optional<QString> chatPartnerOfLine(QStringView line);

} // namespace tallyburn
