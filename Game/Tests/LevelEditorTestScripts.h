#pragma once
// Script classes of the level editor's tests: an editor tool that counts its cancellations, a pad
// cursor standing at a set screen position, an editing handle of a set editor object, an element source
// of a set highlight element, an entry list
// that destroys the entries it is asked to remove, counting them, a prefab source answering each request
// a frame later (with its listed prefab or null), and a level provider of a set level type.
#include "Game/Highlights/IHighlightElement.h"
#include "Game/Highlights/IHighlightElementSource.h"
#include "Game/Input/IControllerCursor.h"
#include "Game/LevelData/IEditorEntryList.h"
#include "Game/LevelEditor/EditorInputBehaviour.h"
#include "Game/LevelEditor/IEditorSelectionSource.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/LevelLoading/IPrefabSource.h"
#include "Game/LevelState/ILevelProvider.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/SerializationAttributes.h"

#include <cstdint>

namespace GameTests
{
using ScriptRuntime::Ref;

class CountingEditorTool final : public Brenvik::EditorInputBehaviour
{
    SCRIPT_CLASS(CountingEditorTool, Brenvik::EditorInputBehaviour)

public:
    void CancelInteraction() override { ++cancels; }

    int32_t cancels = 0;
};

class FixedPadCursor final : public Ostrevan::ExtendedBehaviour, public Brenvik::IControllerCursor
{
    SCRIPT_CLASS(FixedPadCursor, Ostrevan::ExtendedBehaviour)

public:
    // One a scene, as the real cursor.
    bool IsSingletonObject() override { return true; }
    void UpdateCursor(bool, float) override {}
    Ref<System::Object> TargetAt(QuarnEngine::Vector2) override { return nullptr; }
    QuarnEngine::Vector2 get_ScreenPosition() override { return position; }

    QuarnEngine::Vector2 position{};
};

class FixedHandle final : public QuarnEngine::MonoBehaviour, public Brenvik::IEditorSelectionSource
{
    SCRIPT_CLASS(FixedHandle, QuarnEngine::MonoBehaviour)

public:
    bool get_IsInitialized() override { return initialized; }
    Ref<Brenvik::LevelEditorObject> get_SelectedObject() override { return owner; }

    Ref<Brenvik::LevelEditorObject> owner;
    bool initialized = true;
};
// Gives the editor object on its object the pivots a saved prefab would carry, as a copy is made (before
// it wakes): the child "anchor" for the snap anchor and a part for every child "part", in child order.
class PivotWiring final : public QuarnEngine::MonoBehaviour, public QuarnEngine::ISerializationCallbackReceiver
{
    SCRIPT_CLASS(PivotWiring, QuarnEngine::MonoBehaviour)

public:
    void OnBeforeSerialize() override {}
    void OnAfterDeserialize() override;
};
class FixedElementSource final : public QuarnEngine::MonoBehaviour, public Brenvik::IHighlightElementSource
{
    SCRIPT_CLASS(FixedElementSource, QuarnEngine::MonoBehaviour)

public:
    Ref<Brenvik::IHighlightElement> get_Element() override { return element; }

    Ref<Brenvik::IHighlightElement> element;
};
class CountingEntryList final : public QuarnEngine::MonoBehaviour, public Brenvik::IEditorEntryList
{
    SCRIPT_CLASS(CountingEntryList, QuarnEngine::MonoBehaviour)

public:
    void RemoveEntry(Ref<QuarnEngine::GameObject> entry) override
    {
        ++removed;
        QuarnEngine::Object::DestroyImmediate(entry);
    }

    int32_t removed = 0;
};

class LaterPrefabSource final : public Ostrevan::ExtendedBehaviour, public Brenvik::IPrefabSource
{
    SCRIPT_CLASS(LaterPrefabSource, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();
    void Load(Ref<System::String> key, Ref<Brenvik::PrefabCallback> callback) override;

    Ref<System::Collections::Generic::Dictionary<System::String, QuarnEngine::GameObject>> prefabs;
    // The keys asked for, in order.
    Ref<System::Collections::Generic::List<System::String>> asked;
    // Requests not answered.
    int32_t waiting = 0;
    // While set, no request is answered.
    bool hold = false;

private:
    Ref<System::Collections::IEnumerator> AnswerLater(Ref<System::String> key, Ref<Brenvik::PrefabCallback> callback);
};

class FixedLevelProvider final : public QuarnEngine::MonoBehaviour, public Brenvik::ILevelProvider
{
    SCRIPT_CLASS(FixedLevelProvider, QuarnEngine::MonoBehaviour)

public:
    bool get_HasLevel() override { return levelType != Brenvik::LevelTypes::kNone; }
    int32_t get_CurrentLevelType() override { return levelType; }
    bool get_UsesScenePortalLimit() override { return scenePortalLimit; }

    int32_t levelType = Brenvik::LevelTypes::kNone;
    bool scenePortalLimit = false;
};
} // namespace GameTests
