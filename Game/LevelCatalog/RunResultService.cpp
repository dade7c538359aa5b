/*
 * Constructs a run result with its score, and a service, base object first.
 */
#include "Game/LevelCatalog/RunResultService.h"

namespace Brenvik
{
void RunResult::Ctor(int32_t score_)
{
    Object::Ctor();
    score = score_;
}

void RunResultService::Ctor()
{
    Object::Ctor();
}
} // namespace Brenvik
