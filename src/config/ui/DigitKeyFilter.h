#pragma once

#include <QObject>

namespace tallyburn {

// Discards every typed character of a numeric box but the digits (and Backspace, where the
// box allows it). Navigation keys and shortcuts pass, so pasted text is not filtered.
class DigitKeyFilter : public QObject {
    Q_OBJECT
public:
    enum class Backspace { Accepted, Discarded };

    explicit DigitKeyFilter(Backspace backspace, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Backspace m_backspace;
};

} // namespace tallyburn
