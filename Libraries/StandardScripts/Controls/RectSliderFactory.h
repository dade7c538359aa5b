#pragma once
// Builds a ready rectangle slider as a new hierarchy on the UI layer: the root with the slider (no
// transition, no target graphic), its selection rectangle filling the whole range, and six handles under
// the selection rectangle (four edges, the move handle in the centre, the rotate handle at the top-right
// corner), each an image with a handle component and grey highlight colours. Also re-parenting with the
// parent's layer and setting a layer over a subtree. Main thread.
#include "Libraries/StandardScripts/Controls/RectSliderHandle.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Ostrevan
{
class RectSliderFactory : public System::Object
{
    SCRIPT_CLASS(RectSliderFactory, System::Object)

public:
    // The root of a new slider hierarchy.
    static Ref<QuarnEngine::GameObject> Create();
    // One handle: 0 left, 1 right, 2 top, 3 bottom edge, 4 rotate (top-right corner), 5 move (centre);
    // another kind keeps a new rect transform's geometry.
    static Ref<QuarnEngine::GameObject> CreateHandle(Ref<System::String> name, int32_t kind);
    // Highlighted, pressed and disabled greys; the rest of the colour set kept.
    static void ApplyHandleColors(Ref<QuarnEngine::UI::Selectable> selectable);
    // Under the parent keeping local values, then on the parent's layer; a null parent changes nothing.
    static void SetParentAndLayer(Ref<QuarnEngine::GameObject> child, Ref<QuarnEngine::GameObject> parent);
    // The object's layer, then every child's, depth first.
    static void SetLayerRecursively(Ref<QuarnEngine::GameObject> gameObject, int32_t layer);
};
} // namespace Ostrevan
