#pragma once

namespace tallyburn {

// One flag shared by the sort, filter and navigation buttons: while one of them runs, a
// click on any other (delivered by a nested event, say) is ignored rather than started on
// top of a half-done requery.
class BusyFlag {
public:
    class Hold {
    public:
        explicit Hold(BusyFlag& flag) : m_flag(flag.m_busy ? nullptr : &flag)
        {
            if (m_flag)
                m_flag->m_busy = true;
        }
        ~Hold()
        {
            if (m_flag)
                m_flag->m_busy = false;
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        // False when the flag was already held: the caller returns at once.
        explicit operator bool() const { return m_flag != nullptr; }

    private:
        BusyFlag* m_flag;
    };

    bool isBusy() const { return m_busy; }

private:
    bool m_busy = false;
};

} // namespace tallyburn
