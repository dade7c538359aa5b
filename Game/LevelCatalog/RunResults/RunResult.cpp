/*
 * Constructs a run result: base object first, then the given score.
 */
#include "Game/LevelCatalog/RunResults/RunResult.h"

namespace Brenvik
{
void RunResult::Ctor(int32_t score_)
{
    Object::Ctor();
    score = score_;
}
} // namespace Brenvik
