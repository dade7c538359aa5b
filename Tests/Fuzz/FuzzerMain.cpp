// libFuzzer's entry of the fuzz build's one fuzzer executable, which holds every target: each input goes
// to the target named by QUARN_FUZZ_TARGET (an environment variable, so the processes libFuzzer starts
// for -fork, -jobs and -merge fuzz the same target). One executable links the engine once where one a
// target would cost a link and some 250 MB of disk each. scripts/fuzz sets the variable.
#include "Tests/Fuzz/FuzzReplayTargets.h"

#include <cstdio>
#include <cstdlib>

namespace FuzzerMain
{
const FuzzReplayTarget& ChosenTarget()
{
    static const FuzzReplayTarget* const s_Target = []
    {
        const char* name = std::getenv("QUARN_FUZZ_TARGET");
        const FuzzReplayTarget* target = FindFuzzReplayTarget(name);
        if (target == nullptr)
        {
            fprintf(stderr, "QUARN_FUZZ_TARGET names no fuzz target (%s);", name != nullptr ? name : "not set");
            PrintFuzzReplayTargets(" targets:");
            std::_Exit(2);
        }
        return target;
    }();
    return *s_Target;
}
} // namespace FuzzerMain

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzerMain::ChosenTarget().run(data, size);
}
