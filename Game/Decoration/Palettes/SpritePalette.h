#pragma once
// SpritePalette: the prefabs a PaletteSpriteSelector chooses among, the scores of its last selection and the
// name a terrain grid's fill rule finds it by. Main thread.
#include "Game/Decoration/Palettes/PaletteEntry.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector2.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class SCRIPT_ATTR(Serializable) SpritePalette final : public System::Object
{
    SCRIPT_CLASS(SpritePalette, System::Object)

public:
    void Ctor();

    Ref<System::Collections::Generic::List<PaletteEntry>> entries;
    // The last selection's score of each entry, in entry order.
    Ref<System::Collections::Generic::List<float>> scores;
    // The key a terrain grid's fill rule finds its piece group by.
    Ref<System::String> name;
};
} // namespace Brenvik
