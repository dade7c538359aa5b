#include "ScriptAPI/Core/ComponentChanges.h"

namespace QuarnEngine::ComponentChanges
{
namespace
{
uint64_t s_Count = 0;
}

uint64_t Count()
{
    return s_Count;
}

void Note()
{
    ++s_Count;
}
} // namespace QuarnEngine::ComponentChanges
