#pragma once
// The builder of the level editor's object kind palette: once, at the end of its initialisation, one item
// per catalogue kind of the level editor, in catalogue order, named with the kind's id, its kind holder
// given the kind. Items are copies of itemPrefab (pooled when poolable) made as children of the builder's
// transform at local zero inside one initialisation batch. A kind without variants, whose first variant
// has no icon, or whose flags differ from the filters is left out; the filters pair with the kind's flags
// in reverse order (firstFilter with paletteFlag, secondFilter with extraActionFlag, thirdFilter with
// actionFlag). Main thread.
#include "Game/LevelEditor/EditorObjectKind.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
class LevelEditor;

class KindPaletteBuilder final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(KindPaletteBuilder, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    bool IsListed(Ref<EditorObjectKind> kind);
    void Build();

    Ref<QuarnEngine::GameObject> itemPrefab;
    bool firstFilter = false;
    bool secondFilter = false;
    bool thirdFilter = false;
    Ref<LevelEditor> levelEditor;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
