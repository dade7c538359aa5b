/*
 * Turns the current editor selection into a set of lines and passes them to the shared line
 * drawer. Each refresh withdraws the lines of the previous one, looks up the selected highlight
 * element, and refills the same line objects with the positions of its related elements. The
 * drawer holds these objects by reference, so they are withdrawn before they are changed and added
 * again afterwards.
 */
#include "Game/Highlights/ConnectionTargetLines.h"

#include "Game/LevelEditor/IEditorSelectionSource.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
namespace ConnectionLineSupport
{
Ref<IHighlightElement> SelectedHighlightElement(const Ref<IEditorSelectionSource>& source)
{
    Ref<LevelEditorObject> selected = source ? source->get_SelectedObject() : nullptr;
    if (!selected)
        return {};
    Ref<QuarnEngine::GameObject> owner = selected->get_gameObject();
    Ref<QuarnEngine::Component> found = owner->GetComponent(ScriptRuntime::TypeOf<IHighlightElement>());
    // The selected object's own component wins; the search below it, inactive children included,
    // runs only when there is none.
    if (!found)
        found = owner->GetComponentInChildren(ScriptRuntime::TypeOf<IHighlightElement>(), true);
    return ScriptRuntime::As<IHighlightElement>(Ref<System::Object>(found.Get()));
}
} // namespace ConnectionLineSupport

namespace ConnectionTargetLinesDetail
{
QuarnEngine::Vector2 PlanePosition(const Ref<QuarnEngine::Transform>& transform)
{
    const QuarnEngine::Vector3 at = transform->get_position();
    return QuarnEngine::Vector2{at.x, at.y};
}
} // namespace ConnectionTargetLinesDetail

void ConnectionTargetLines::Ctor()
{
    lines = ScriptRuntime::New<EditorLineList>();
    lineColor = QuarnEngine::Color{0.0f, 1.0f, 0.0f, 1.0f};
    Ostrevan::ExtendedBehaviour::Ctor();
}

Ref<System::Object> ConnectionTargetLines::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                    ResolveComponent<IEditorSelectionSource>(this, selectionSource));
}

void ConnectionTargetLines::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    Ref<EditorLineDrawer> drawer = EditorLineDrawer::get_Instance();
    if (!drawer)
        return;
    // Comes before the early return below, so that losing the selection also clears its lines.
    // Entries the drawer does not list are ignored.
    drawer->RemoveRange(lines);
    Ref<IHighlightElement> selected = ConnectionLineSupport::SelectedHighlightElement(selectionSource);
    if (!selected || !selected->HasRelations())
        return;
    Ref<System::Collections::Generic::List<IHighlightElement>> related = selected->CollectRelated();
    const int32_t count = related ? related->Count() : 0;
    // The list only grows. With 2 lines kept and 3 relations one line is added; a later selection
    // with 1 relation uses slot 0 and leaves the other two undrawn.
    while (lines->Count() < count)
        lines->Add(ScriptRuntime::New<EditorLine>());
    const QuarnEngine::Vector2 start = ConnectionTargetLinesDetail::PlanePosition(selected->get_Transform());
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<IHighlightElement> other = (*related)[i];
        // A null relation skips its slot, and that slot's line stays withdrawn.
        if (!other)
            continue;
        Ref<EditorLine> line = (*lines)[i];
        line->start = start;
        line->end = ConnectionTargetLinesDetail::PlanePosition(other->get_Transform());
        line->color = lineColor;
        drawer->Add(line);
    }
}

void ConnectionTargetLines::OnDisable()
{
    Ostrevan::ExtendedBehaviour::OnDisable();
    // At teardown the drawer may be gone already, in which case there is nothing to take back.
    if (EditorLineDrawer::DoesInstanceExist())
        EditorLineDrawer::get_Instance()->RemoveRange(lines);
}
} // namespace Brenvik
