#pragma once
// RecordTable: the game's table of records by index and its current index (1 until set), which the
// section buttons choose. Setting the index stores only a different value and then notifies the change
// listeners. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

#include <cstdint>

namespace Brenvik
{
class RecordTable final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(RecordTable, Ostrevan::ExtendedBehaviour)

public:
    static constexpr int32_t kDefaultIndex = 1;

    int32_t get_CurrentIndex() { return currentIndex; }
    void set_CurrentIndex(int32_t value);

    int32_t currentIndex = kDefaultIndex;
};
} // namespace Brenvik
