#pragma once
// PairWithCount: two numbers and how many times they apply (2 unless given), kept in a level object's
// saved fields. Plain data, main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
class PairWithCount final : public System::Object
{
    SCRIPT_CLASS(PairWithCount, System::Object)

public:
    void Ctor(int32_t count_, float first_, float second_)
    {
        System::Object::Ctor();
        count = count_;
        first = first_;
        second = second_;
    }

    float first = 0.0f;
    float second = 0.0f;
    int32_t count = 2;
};
} // namespace Brenvik
