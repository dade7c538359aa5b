/*
 * Keeps each parameter's keys as a linked list of indexes into a shared pool. AppendKey takes the
 * first unused pool entry and links it at the end, while Step and DropKeysUpTo clear entries from
 * the front. Links are indexes because the pool can move when it grows.
 */
#include "Modules/DSPGraph/Public/DSPParameter.h"

#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
constexpr size_t kKeyPoolGrowth = 128;
}

void DSPParameter::DropKeysUpTo(DSPKeyPool& pool, uint64_t clock)
{
    while (firstKey != kNoDSPKey && pool[firstKey].clock <= clock)
    {
        const uint32_t next = pool[firstKey].next;
        pool[firstKey] = DSPParameterKey{};
        firstKey = next;
    }
}

void DSPParameter::SetValue(DSPKeyPool& pool, const DSPValue& target, uint32_t length, uint64_t dspClock)
{
    DropAllKeys(pool);
    if (target == value)
        return;
    if (length == 0)
    {
        value = target;
        return;
    }
    const uint64_t end = dspClock + length;
    // The key sits on the last tick of the ramp. From clock 100 with length 4 it is at 103, so the
    // steps at 100, 101, 102 and 103 make four moves.
    AppendKey(pool, end == 0 ? 0 : end - 1, target);
}

uint32_t DSPParameter::LastKey(const DSPKeyPool& pool) const
{
    uint32_t key = firstKey;
    while (key != kNoDSPKey && pool[key].next != kNoDSPKey)
        key = pool[key].next;
    return key;
}

bool DSPParameter::AddKey(DSPKeyPool& pool, uint64_t clock, const DSPValue& target, bool sustain, uint64_t dspClock)
{
    QUARN_FAIL_RETURN_IF(clock < dspClock, false, "Scheduling float key for DSP clock in the past");
    // Keys are strictly increasing, so only the last one can lie at or after the new clock.
    const uint32_t last = LastKey(pool);
    QUARN_FAIL_RETURN_IF(last != kNoDSPKey && pool[last].clock >= clock, false,
                         "Adding non-consecutive change key to parameter, aborting.");
    AppendKey(pool, clock, sustain ? (last != kNoDSPKey ? pool[last].value : value) : target);
    return true;
}

void DSPParameter::AppendKey(DSPKeyPool& pool, uint64_t clock, const DSPValue& target)
{
    uint32_t entry = 0;
    while (entry < pool.size() && pool[entry].used != 0)
        ++entry;
    if (entry == pool.size())
        pool.resize(pool.size() + kKeyPoolGrowth);
    pool[entry] = DSPParameterKey{kNoDSPKey, 1, clock, target};
    const uint32_t last = LastKey(pool);
    if (last == kNoDSPKey)
        firstKey = entry;
    else
        pool[last].next = entry;
}

const DSPValue& DSPParameter::Step(DSPKeyPool& pool, uint64_t clock)
{
    if (firstKey == kNoDSPKey)
        return value;
    const DSPParameterKey& key = pool[firstKey];
    if (key.clock <= clock)
    {
        // key refers to the pool entry, so its value and link are read before the entry is
        // cleared.
        value = key.value;
        const uint32_t next = key.next;
        pool[firstKey] = DSPParameterKey{};
        firstKey = next;
        return value;
    }
    // The share counts the ticks left including this one. From 0 towards a key of 1 at clock 103,
    // starting at 100, the shares 1/4, 1/3 and 1/2 give 0.25, 0.5 and 0.75, and tick 103 takes the
    // key's own value.
    const float share = 1.0f / static_cast<float>(key.clock - clock + 1);
    for (int lane = 0; lane < 4; ++lane)
        value.lanes[lane] += (key.value.lanes[lane] - value.lanes[lane]) * share;
    return value;
}

uint32_t DSPParameter::CountKeys(const DSPKeyPool& pool) const
{
    uint32_t count = 0;
    for (uint32_t key = firstKey; key != kNoDSPKey; key = pool[key].next)
        ++count;
    return count;
}
