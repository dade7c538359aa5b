#pragma once
// Canvas controls tapped as a player taps them: a 400 x 400 world-space root canvas at the origin with
// a graphic ray caster, seen by no camera (world units are screen points), and an event system whose
// standalone input module reads a scripted input. A tap is a press frame and a release frame.
#include "Runtime/Export/Tests/EventTestScripts.h"
#include "Runtime/Export/Tests/UIControlFixture.h"

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasManager.h"
#include "ScriptAPI/UI/EventSystems/Raycasters.h"
#include "ScriptAPI/UI/EventSystems/StandaloneInputModule.h"
#include "ScriptAPI/UIModule/Canvas.h"

namespace UIControlTests
{
class UITapFixture : public UIControlFixture
{
protected:
    UITapFixture() = default;
    explicit UITapFixture(std::vector<const char*> featureModules) : UIControlFixture(std::move(featureModules)) {}

    void SetUp() override
    {
        UIControlFixture::SetUp();
        m_Input = m_EventSystem->get_gameObject()->AddComponent<EventTestScripts::ScriptedInput>();
        m_EventSystem->get_gameObject()->AddComponent<QuarnEngine::UI::StandaloneInputModule>()->set_inputOverride(m_Input);
        m_Root = Placed("Root", {}, Rect{0.0f, 0.0f, 400.0f, 400.0f});
        m_RootCanvas = m_Root->AddComponent<QuarnEngine::Canvas>();
        m_RootCanvas->set_renderMode(QuarnEngine::RenderMode::WorldSpace);
        m_Root->AddComponent<QuarnEngine::UI::GraphicRaycaster>();
    }

    // Every canvas numbers its graphics, as a frame's canvas update does.
    void NumberDepths()
    {
        Ref<System::Array<QuarnEngine::Canvas>> canvases = m_Root->GetComponentsInChildren<QuarnEngine::Canvas>();
        for (int32_t i = 0; i < canvases->Length(); ++i)
            GetCanvasManager()->RebuildElementOrder(*static_cast<::Canvas*>((*canvases)[i]->GetCachedPtr()));
    }
    // A press and a release at the point, a frame each, through the event system.
    void Tap(Vector2 at)
    {
        NumberDepths();
        m_Input->m_MousePosition = at;
        m_Input->m_MouseDown = {0};
        m_Input->m_MouseHeld = {0};
        TapFrame();
        m_Input->m_MouseUp = {0};
        m_Input->m_MouseHeld.clear();
        TapFrame();
    }
    void TapFrame()
    {
        Frame();
        m_EventSystem->Update();
        m_Input->NextFrame();
    }

    Ref<EventTestScripts::ScriptedInput> m_Input;
    Ref<QuarnEngine::GameObject> m_Root;
    Ref<QuarnEngine::Canvas> m_RootCanvas;
};
} // namespace UIControlTests
