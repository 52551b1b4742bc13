#pragma once

#include <QHash>
#include <optional>
#include <utility>

// Tells the repeats of a held key from new presses, whether or not the X server sends a
// release before each repeat (it does unless the client asked for detectable auto-repeat).
// Times are the server's milliseconds.
class AutoRepeatFilter
{
public:
    // Longer than any auto-repeat delay: a press after such a gap is new even when the
    // release before it was never seen.
    static constexpr unsigned long maxRepeatGap = 2000;

    // False when the press only repeats a key that is still held.
    bool press(int keyCode, unsigned long time);
    void release(int keyCode, unsigned long time);

private:
    // Key code → time of its latest press, while held.
    QHash<int, unsigned long> m_held;
    std::optional<std::pair<int, unsigned long>> m_lastRelease;
};
