#pragma once
// Values scheduled on a graph's DSP clock: a parameter holds its current value and a list of keys
// in strictly increasing clock order, kept in one pool per graph; a key means the value reaches the
// key's value at the key's clock, moving linearly from the previous value.
//
// Threads: the mixing side (the graph's state owner).
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint32_t kNoDSPKey = 0xFFFFFFFFu;

struct DSPValue
{
    float lanes[4] = {0, 0, 0, 0};

    static DSPValue Scalar(float value) { return DSPValue{{value, value, value, value}}; }
    // Ordinary float comparison, so a NaN lane always differs.
    bool operator==(const DSPValue& other) const
    {
        return lanes[0] == other.lanes[0] && lanes[1] == other.lanes[1] && lanes[2] == other.lanes[2] &&
               lanes[3] == other.lanes[3];
    }
};

struct DSPParameterKey
{
    uint32_t next = kNoDSPKey;
    uint8_t used = 0;
    uint64_t clock = 0;
    DSPValue value;
};

using DSPKeyPool = std::vector<DSPParameterKey>;

struct DSPParameter
{
    DSPValue value;
    uint32_t firstKey = kNoDSPKey;

    // Drops every key; then, unless the value is unchanged, sets it at once (length 0) or schedules it
    // to be reached over length ticks from dspClock.
    void SetValue(DSPKeyPool& pool, const DSPValue& target, uint32_t length, uint64_t dspClock);
    // Appends a key; refused (logged, false) before dspClock or at or before an existing key. With
    // sustain the key holds the last key's value (the current value without keys) until clock.
    bool AddKey(DSPKeyPool& pool, uint64_t clock, const DSPValue& target, bool sustain, uint64_t dspClock);
    // Releases the keys at or before clock.
    void DropKeysUpTo(DSPKeyPool& pool, uint64_t clock);
    void DropAllKeys(DSPKeyPool& pool) { DropKeysUpTo(pool, UINT64_MAX); }
    // Moves the current value to tick clock, called once per tick in clock order: a reached key is
    // consumed and its value taken, else the value moves one tick's share towards the next key.
    const DSPValue& Step(DSPKeyPool& pool, uint64_t clock);
    uint32_t CountKeys(const DSPKeyPool& pool) const;

private:
    uint32_t LastKey(const DSPKeyPool& pool) const;
    void AppendKey(DSPKeyPool& pool, uint64_t clock, const DSPValue& target);
};
