/*
 * Fills the palette in one pass after the level editor has been resolved. The initialisation
 * routine waits for the base routine and the lookup, then Build walks the editor's kinds, drops
 * those IsListed refuses and hands the rest to the holders on the new items.
 */
#include "Game/EditorTools/KindPalette/KindPaletteBuilder.h"

#include "Game/EditorTools/KindPalette/EditorObjectKindHolder.h"
#include "Game/EditorTools/KindPalette/KindPaletteBuildersDetail.h"
#include "Game/LevelData/EditorObjectKinds.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

#include <string>

namespace Brenvik
{
Ref<System::Object> KindPaletteBuilder::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> KindPaletteBuilder::InitializeSteps()
{
    // Build must stay behind this yield: it reads levelEditor, and makes nothing while that is
    // null.
    co_yield Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                      ResolveComponent<LevelEditor>(this, levelEditor));
    Build();
}

bool KindPaletteBuilder::IsListed(Ref<EditorObjectKind> kind)
{
    // The count test keeps the read of index 0 below inside the list.
    if (!kind || !kind->variants || kind->variants->Count() == 0)
        return false;
    Ref<EditorObjectVariant> first = (*kind->variants)[0];
    if (!first || !first->icon)
        return false;
    // Each filter must equal its flag, so a cleared filter demands a cleared flag instead of
    // accepting both. With filters false, false, true, a kind passes when actionFlag is set and
    // the other two are clear.
    return firstFilter == kind->paletteFlag && secondFilter == kind->extraActionFlag &&
           thirdFilter == kind->actionFlag;
}

void KindPaletteBuilder::Build()
{
    if (!levelEditor || !itemPrefab)
        return;
    // One batch spans the whole loop, so the SetKind calls run before Dispose ends it.
    Ostrevan::InitializationBatch::Scope batch = Ostrevan::InitializationBatch::Begin(); // ends also on a throw
    Ref<System::Collections::Generic::List<EditorObjectKind>> kinds = levelEditor->get_ObjectKinds();
    for (int32_t i = 0; i < kinds->Count(); ++i)
    {
        Ref<EditorObjectKind> kind = (*kinds)[i];
        if (!IsListed(kind))
            continue;
        Ref<QuarnEngine::GameObject> item = KindPaletteBuildersDetail::InstantiateAsChild(
            itemPrefab, get_transform(), System::String::FromUtf8(std::to_string(EditorObjectKinds::ToNumber(kind->id))));
        if (Ref<EditorObjectKindHolder> holder = KindPaletteBuildersDetail::ItemComponent<EditorObjectKindHolder>(item))
            holder->SetKind(kind);
    }
    batch.Dispose();
}
} // namespace Brenvik
