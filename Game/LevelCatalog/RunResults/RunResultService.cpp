/*
 * Constructs a service without a result; get_Instance finds it only after Register.
 */
#include "Game/LevelCatalog/RunResults/RunResultService.h"

namespace Brenvik
{
void RunResultService::Ctor()
{
    Object::Ctor();
}
} // namespace Brenvik
