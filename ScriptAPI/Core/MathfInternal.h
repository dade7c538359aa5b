#pragma once
// QuarnEngine.MathfInternal: the float limits Mathf.Epsilon chooses between, fixed when the class is
// first used. Any thread; read only.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine
{
class MathfInternal final : public System::Object
{
    SCRIPT_CLASS(MathfInternal, System::Object)

public:
    static inline float FloatMinNormal = 1.17549435e-38f;
    static inline float FloatMinDenormal = 1.401298e-45f;
    static inline bool IsFlushToZeroEnabled = true;
};
} // namespace QuarnEngine
