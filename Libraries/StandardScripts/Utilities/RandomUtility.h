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
    // Replaces the shared generator (a seeded one makes the draws repeatable); null makes a new one at
    // the next use.
    SCRIPT_HIDDEN static void SetGenerator(ScriptRuntime::Ref<System::Random> generator) { s_Generator = generator; }

private:
    static inline ScriptRuntime::Ref<System::Random> s_Generator;
};
} // namespace Ostrevan
