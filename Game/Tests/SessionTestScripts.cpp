/*
 * Counts each run, then yields every frame until released is set.
 */
#include "Game/Tests/SessionTestScripts.h"

namespace GameTests
{
Ref<System::Collections::IEnumerator> ReleasedProcess::RunRoutine(int32_t)
{
    ++runs;
    while (!released)
        co_yield nullptr;
}
} // namespace GameTests
