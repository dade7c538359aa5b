#include "Game/Tests/LevelEditorTestScripts.h"

namespace GameTests
{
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
    do
        co_yield nullptr;
    while (hold);
    Ref<QuarnEngine::GameObject> prefab;
    prefabs->TryGetValue(key, ScriptRuntime::Out(prefab));
    --waiting;
    callback->Invoke(prefab);
}
} // namespace GameTests
