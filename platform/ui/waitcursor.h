#pragma once

namespace orvia::ui {

// Shows the wait cursor for its lifetime; the normal cursor returns however the block ends.
// restore() gives the cursor back early (before a message box, say) and is idempotent.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

    void restore();
    bool active() const { return m_active; }

private:
    bool m_active = false;
};

} // namespace orvia::ui
