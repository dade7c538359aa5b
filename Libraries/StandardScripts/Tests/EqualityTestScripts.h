#pragma once
// The value types the equality, collection and value-source tests compare and read: a 4-byte and an 8-byte
// enumeration, a struct with a registered static comparison that counts its calls, a struct with an
// equality operator alone, a typed value source whose value a test sets, and a generator whose doubles a
// test queues and whose integer draws it counts.
#include "Libraries/StandardScripts/Refresh/ChangeInterfaces.h"
#include "StandIns/ScriptRuntime/Random.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace StandardScriptsTests
{
enum class SmallKind : int32_t
{
    None = 0,
    Three = 3,
    Four = 4,
};

enum class WideKind : int64_t
{
    Low = 1,
    // The same 32-bit hash as Low (the halves XOR to 1), yet another value.
    Twin = int64_t{1} << 32,
};

struct CountedPoint
{
    SCRIPT_STRUCT(CountedPoint)
    int32_t x;
    int32_t y;

    // Equal when x matches: y is ignored, so a test can tell this comparison from a byte comparison.
    static bool ValuesEqual(CountedPoint a, CountedPoint b)
    {
        ++s_Calls;
        return a.x == b.x;
    }
    static inline int32_t s_Calls = 0;
};

struct RoundedValue
{
    SCRIPT_STRUCT(RoundedValue)
    float value;

    // Equal to a tenth.
    static bool op_Equality(RoundedValue a, RoundedValue b) { return std::fabs(a.value - b.value) < 0.1f; }
};

class TestValueSource : public System::Object, public Ostrevan::IValueSource
{
    SCRIPT_CLASS(TestValueSource, System::Object)

public:
    bool get_HasValue() override { return m_HasValue; }
    bool get_IsUpdated() override { return false; }
    int32_t get_Value() const { return m_Value; }

    bool m_HasValue = false;
    int32_t m_Value = 0;
};

class ScriptedRandom : public System::Random
{
    SCRIPT_CLASS(ScriptedRandom, System::Random)

public:
    // The queued doubles in order, then 0.
    double NextDouble() override
    {
        if (m_Doubles.empty())
            return 0.0;
        const double next = m_Doubles.front();
        m_Doubles.erase(m_Doubles.begin());
        return next;
    }
    int32_t Next(int32_t minValue, int32_t maxValue) override
    {
        ++m_Draws;
        return System::Random::Next(minValue, maxValue);
    }

    SCRIPT_HIDDEN std::vector<double> m_Doubles;
    int32_t m_Draws = 0;
};
} // namespace StandardScriptsTests

SCRIPT_ENUM(StandardScriptsTests::SmallKind)
SCRIPT_ENUM(StandardScriptsTests::WideKind)
