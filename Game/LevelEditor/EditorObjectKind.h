#pragma once
// EditorObjectKind: one entry of the level editor's catalogue: the kind number editor objects carry, the
// text keys of its name and description, how many may be placed (0: no limit), its variants, the name of
// the scene object the factory puts its objects under, and three flags whose meaning the editor's tools
// and palette give them (the first set at construction). Scene data; main thread.
#include "Game/LevelData/EditorObjectKinds.h"
#include "Game/LevelEditor/EditorObjectVariant.h"

#include <cstdint>

namespace Brenvik
{
class EditorObjectKind final : public System::Object
{
    SCRIPT_CLASS(EditorObjectKind, System::Object)

public:
    void Ctor();

    // Whether the editor's object tools offer their action (a deletion, for one) on objects of the kind.
    bool AllowsAction() { return actionFlag || extraActionFlag; }

    EditorObjectKindId id = EditorObjectKindId::Holder;
    Ref<System::String> nameKey;
    Ref<System::String> descriptionKey;
    int32_t limit = 0;
    Ref<System::Collections::Generic::List<EditorObjectVariant>> variants;
    Ref<System::String> containerName;
    bool actionFlag = true;
    bool extraActionFlag = false;
    bool paletteFlag = false;
};
} // namespace Brenvik
