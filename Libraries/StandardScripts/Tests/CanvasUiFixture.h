#pragma once
// Canvas UI tests: the library fixture with the tag manager's default layers, an enabled event system, rect transforms made in code and
// pointer events made by hand (no input module makes them).
#include "Libraries/StandardScripts/Tests/PoolTestFixture.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"

namespace StandardScriptsTests
{
class CanvasUiFixture : public PoolTestFixture
{
protected:
    void SetUp() override
    {
        PoolTestFixture::SetUp();
        m_Tags = Object::Produce<TagManager>();
        m_Tags->Reset();
        SetManagerInContext(kTagManagerSlot, m_Tags);
        m_EventSystem = Make("EventSystem")->AddComponent<QuarnEngine::UI::EventSystem>();
    }

    void TearDown() override
    {
        PoolTestFixture::TearDown();
        SetManagerInContext(kTagManagerSlot, nullptr);
        DestroySingleObject(m_Tags);
    }

    Ref<QuarnEngine::RectTransform> MakeRect(const char* name, Ref<QuarnEngine::GameObject> parent = {})
    {
        return Make(name, parent)->AddComponent<QuarnEngine::RectTransform>();
    }
    // A primary-button event at that screen point, seen by no camera (a screen-space overlay canvas).
    Ref<QuarnEngine::UI::PointerEventData> Pointer(float x, float y)
    {
        Ref<QuarnEngine::UI::PointerEventData> data = ScriptRuntime::New<QuarnEngine::UI::PointerEventData>(m_EventSystem);
        data->set_position(QuarnEngine::Vector2{x, y});
        return data;
    }

    Ref<QuarnEngine::UI::EventSystem> m_EventSystem;
    TagManager* m_Tags = nullptr;
};
} // namespace StandardScriptsTests
