/*
 * Wires an editor object's pivots from the names of its children, and answers prefab requests from
 * a dictionary through a routine. A request goes from Load, which records it, to AnswerLater,
 * which yields at least once before it calls back.
 */
#include "Game/Tests/LevelEditorTestScripts.h"

namespace GameTests
{
void PivotWiring::OnAfterDeserialize()
{
    Ref<Brenvik::LevelEditorObject> object = GetComponent<Brenvik::LevelEditorObject>();
    Ref<QuarnEngine::Transform> own = get_transform();
    // Without an editor object on the same game object the loop body never runs. If two children
    // are named "anchor", the later one wins.
    for (int32_t i = 0; object && i < own->get_childCount(); ++i)
    {
        Ref<QuarnEngine::Transform> child = own->GetChild(i);
        if (child->get_name()->ToUtf8() == "anchor")
            object->snapAnchor->pivot = child;
        else if (child->get_name()->ToUtf8() == "part")
        {
            Ref<Brenvik::SnapAnchor> part = ScriptRuntime::New<Brenvik::SnapAnchor>();
            part->pivot = child;
            object->parts->Add(part);
        }
    }
}

void LaterPrefabSource::Ctor()
{
    Ostrevan::ExtendedBehaviour::Ctor();
    prefabs = ScriptRuntime::New<System::Collections::Generic::Dictionary<System::String, QuarnEngine::GameObject>>();
    asked = ScriptRuntime::New<System::Collections::Generic::List<System::String>>();
}

void LaterPrefabSource::Load(Ref<System::String> key, Ref<Brenvik::PrefabCallback> callback)
{
    asked->Add(key);
    ++waiting;
    StartRoutine(AnswerLater(key, callback));
}

Ref<System::Collections::IEnumerator> LaterPrefabSource::AnswerLater(Ref<System::String> key,
                                                                     Ref<Brenvik::PrefabCallback> callback)
{
    // Yields once even when hold is clear, then reads hold again after every yield.
    do
        co_yield nullptr;
    while (hold);
    Ref<QuarnEngine::GameObject> prefab;
    prefabs->TryGetValue(key, ScriptRuntime::Out(prefab));
    // Lowered before the callback, which therefore no longer finds its own request counted.
    --waiting;
    callback->Invoke(prefab);
}
} // namespace GameTests
