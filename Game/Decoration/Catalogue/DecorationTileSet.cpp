/*
 * Gives a new tile set an empty entry list of its own.
 */
#include "Game/Decoration/Catalogue/DecorationTileSet.h"

namespace Brenvik
{
void DecorationTileSet::Ctor()
{
    System::Object::Ctor();
    entries = ScriptRuntime::New<PrefabList>();
}
} // namespace Brenvik
