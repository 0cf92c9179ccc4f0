#include "ui/controls/PickerWheel.h"

namespace velmo {

int PickerWheel::take(int angleDeltaY)
{
    m_rest -= angleDeltaY;
    const int steps = m_rest / kNotch; // towards zero: a part of a notch stays
    m_rest -= steps * kNotch;
    return steps;
}

int PickerWheel::stepped(int index, int steps, int count)
{
    if (count <= 0)
        return index;
    return ((index + steps) % count + count) % count;
}

} // namespace velmo
