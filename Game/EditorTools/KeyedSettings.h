#pragma once
// KeyedRecord: a value record of four 32-bit numbers (int, int, float, int) that level objects read by
// key. KeyedSettings: the settings singleton holding the keyed table; a key it lacks reads as
// KeyedRecord::Default. Plain values and scene data; main thread.
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "StandIns/ScriptRuntime/Dictionary.h"

#include <cstdint>

namespace Brenvik
{
struct KeyedRecord
{
    SCRIPT_STRUCT(KeyedRecord)
    int32_t first = 0;
    int32_t second = 0;
    float third = 0.0f;
    int32_t fourth = 0;

    void Ctor(int32_t a, int32_t b, float c, int32_t d)
    {
        first = a;
        second = b;
        third = c;
        fourth = d;
    }
    // What the table's reader gives for a missing key: (0, 2, 2.0, 0).
    static KeyedRecord get_Default();
    friend bool operator==(const KeyedRecord&, const KeyedRecord&) = default;
};
static_assert(sizeof(KeyedRecord) == 16, "four 4-byte fields");

class KeyedSettings final : public Ostrevan::Singleton<KeyedSettings>
{
    SCRIPT_CLASS(KeyedSettings, Ostrevan::Singleton<KeyedSettings>)

public:
    // The record of the key, or the default record.
    KeyedRecord Read(int32_t key);

    ScriptRuntime::Ref<System::Collections::Generic::Dictionary<int32_t, KeyedRecord>> table;
};
} // namespace Brenvik
