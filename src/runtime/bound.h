#pragma once
#include <algorithm>

namespace rt {

// Which entry a full queue lets go to take a new one: the oldest waiting entry that only repeats
// a notice already handed off, else the new one when it only repeats, else the oldest waiting one.
// Gives the waiting entry to let go, or end() for the new one.
template <typename Queue, typename Repeats>
typename Queue::iterator EntryToDrop(Queue& waiting, bool newRepeats, Repeats repeats) {
    const auto repeat = std::find_if(waiting.begin(), waiting.end(), repeats);
    if (repeat != waiting.end()) return repeat;
    return newRepeats ? waiting.end() : waiting.begin();
}

} // namespace rt
