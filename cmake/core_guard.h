// Forced in front of every core source: the core runs without any window (headless runs,
// tests), so it must not touch Qt Gui or Qt Widgets. Their headers all use these export
// macros, so including any of them fails the build here rather than in review.
#pragma once
#pragma GCC poison Q_WIDGETS_EXPORT Q_GUI_EXPORT
