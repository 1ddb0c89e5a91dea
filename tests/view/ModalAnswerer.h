#pragma once

#include <QApplication>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>

namespace tallyburn::test {

// Answers the modal windows a piece of code opens, in the order they come: each time a new
// modal window is up, the next answer runs on it from inside its own event loop. The names
// of the windows met are kept, so a test can check what was asked and in which order.
class ModalAnswerer : public QObject {
public:
    using Answer = std::function<void(QWidget& window)>;

    ModalAnswerer()
    {
        m_poll.setInterval(5);
        connect(&m_poll, &QTimer::timeout, this, [this] { poll(); });
        m_poll.start();
    }

    void then(Answer answer) { m_answers.push_back(std::move(answer)); }
    QStringList met() const { return m_met; }

private:
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == m_answered || !modal->isVisible())
            return;
        m_answered = modal;
        m_met << modal->objectName();
        if (m_answers.empty())
            return;
        Answer answer = std::move(m_answers.front());
        m_answers.pop_front();
        answer(*modal);
    }

    QTimer m_poll;
    std::deque<Answer> m_answers;
    QPointer<QWidget> m_answered;
    QStringList m_met;
};

} // namespace tallyburn::test
