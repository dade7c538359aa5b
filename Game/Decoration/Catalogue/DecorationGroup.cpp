#include "Game/Decoration/Catalogue/DecorationGroup.h"

namespace Brenvik
{
void DecorationGroup::Ctor()
{
    System::Object::Ctor();
    prefabs = ScriptRuntime::New<PrefabList>();
}
} // namespace Brenvik
