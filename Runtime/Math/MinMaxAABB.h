#pragma once
// An axis-aligned box as its minimum and maximum corners; the empty box has the minimum at +infinity
// and the maximum at -infinity, so that taking in any point makes it that point. Plain value type,
// any thread.
#include "Runtime/Math/Vector3f.h"

struct MinMaxAABB
{
    Vector3f m_Min{kInfinity, kInfinity, kInfinity};
    Vector3f m_Max{-kInfinity, -kInfinity, -kInfinity};
    static constexpr float kInfinity = __builtin_inff();

    static const char* GetTypeString() { return "MinMaxAABB"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Min, "m_Min");
        transfer.Transfer(m_Max, "m_Max");
    }
};
