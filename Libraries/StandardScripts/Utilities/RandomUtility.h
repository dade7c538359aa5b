#pragma once
// The one random generator the library's random utilities share, made at first use and seeded from the
// millisecond tick count. Main thread.
#include "StandIns/ScriptRuntime/Random.h"

namespace Ostrevan
{
class RandomUtility : public System::Object
{
    SCRIPT_CLASS(RandomUtility, System::Object)

public:
    static ScriptRuntime::Ref<System::Random> get_Generator()
    {
        if (s_Generator.IsNull())
            s_Generator = ScriptRuntime::New<System::Random>();
        return s_Generator;
    }

private:
    static inline ScriptRuntime::Ref<System::Random> s_Generator;
};
} // namespace Ostrevan
