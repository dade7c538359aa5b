#pragma once
// Script classes the canvas UI tests register and rebuild: a canvas element that writes each call it
// gets to one shared log and can act from its Rebuild (register another element, throw, unregister
// itself), a clipper, a layout group and a self controller that write to the same log, an interval
// item, and an item equal by key that counts its Equals and GetHashCode calls. The module
// "CanvasUpdateTests.dll" is generated from this header (Tests/Generated/CanvasUpdateTestScripts.cpp).
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/UI/CanvasUpdateRegistry.h"
#include "ScriptAPI/UI/EventSystems/UIBehaviour.h"
#include "ScriptAPI/UI/Graphic.h"
#include "ScriptAPI/UI/LayoutUtility.h"
#include "ScriptAPI/UI/VertexHelper.h"
#include "ScriptAPI/UIModule/CanvasGroup.h"
#include "ScriptAPI/UI/Utility/CenteredIntervalTree.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace CanvasUpdateTestScripts
{
// "<name>:<call>" per call, e.g. "A:Rebuild0", "A:LayoutComplete", "Mask:PerformClipping".
inline std::vector<std::string>& CallLog()
{
    static std::vector<std::string> s_Log;
    return s_Log;
}

class RecordingElement : public QuarnEngine::UI::UIBehaviour, public QuarnEngine::UI::ICanvasElement
{
    SCRIPT_CLASS(RecordingElement, QuarnEngine::UI::UIBehaviour)

public:
    void Rebuild(QuarnEngine::UI::CanvasUpdate executing) override
    {
        Record("Rebuild" + std::to_string(static_cast<int32_t>(executing)));
        if (m_OnRebuild)
            m_OnRebuild(executing);
    }
    ScriptRuntime::Ref<QuarnEngine::Transform> get_transform() override { return QuarnEngine::Component::get_transform(); }
    void LayoutComplete() override
    {
        Record("LayoutComplete");
        if (m_OnLayoutComplete)
            m_OnLayoutComplete();
    }
    void GraphicUpdateComplete() override { Record("GraphicUpdateComplete"); }
    bool IsDestroyed() override { return UIBehaviour::IsDestroyed(); }

    SCRIPT_HIDDEN void Record(const std::string& call) { CallLog().push_back(m_Label + ":" + call); }

protected:
    // The engine's messages, by the UI behaviour's hooks (logged while m_RecordHooks is set).
    void OnBeforeTransformParentChanged() override { RecordHook("OnBeforeTransformParentChanged"); }
    void OnTransformParentChanged() override { RecordHook("OnTransformParentChanged"); }
    void OnRectTransformDimensionsChange() override
    {
        RecordHook("OnRectTransformDimensionsChange");
        if (m_OnDimensionsChange)
            m_OnDimensionsChange();
    }
    void OnDisable() override { RecordHook("OnDisable"); }
    void OnEnable() override { RecordHook("OnEnable"); }
    SCRIPT_HIDDEN void RecordHook(const char* call)
    {
        if (m_RecordHooks)
            Record(call);
    }

public:

    SCRIPT_HIDDEN std::string m_Label;
    SCRIPT_HIDDEN bool m_RecordHooks = false;
    // Runs after each Rebuild is logged.
    SCRIPT_HIDDEN std::function<void(QuarnEngine::UI::CanvasUpdate)> m_OnRebuild;
    // Runs after each LayoutComplete is logged.
    SCRIPT_HIDDEN std::function<void()> m_OnLayoutComplete;
    // Runs on each "OnRectTransformDimensionsChange".
    SCRIPT_HIDDEN std::function<void()> m_OnDimensionsChange;
};

class RecordingClipper : public System::Object, public QuarnEngine::UI::IClipper
{
    SCRIPT_CLASS(RecordingClipper, System::Object)

public:
    void PerformClipping() override { CallLog().push_back(m_Label + ":PerformClipping"); }

    SCRIPT_HIDDEN std::string m_Label;
};

class Interval : public System::Object, public QuarnEngine::UI::IntervalItem
{
    SCRIPT_CLASS(Interval, System::Object)

public:
    int64_t get_rangeStart() override { return m_Start; }
    int64_t get_rangeEnd() override { return m_End; }

    int64_t m_Start = 0;
    int64_t m_End = 0;
    int32_t m_Id = 0;
};

// Equal by m_Key, hashed by m_Hash (so that unequal keys can share a hash), and counting both calls.
class KeyedItem : public System::Object
{
    SCRIPT_CLASS(KeyedItem, System::Object)

public:
    bool Equals(System::Object* other) override
    {
        ++EqualsCalls();
        return other != nullptr && other->GetClass() == GetClass() && static_cast<KeyedItem*>(other)->m_Key == m_Key;
    }
    int32_t GetHashCode() override
    {
        ++HashCalls();
        return m_Hash;
    }

    SCRIPT_HIDDEN static int32_t& EqualsCalls()
    {
        static int32_t s_Calls = 0;
        return s_Calls;
    }
    SCRIPT_HIDDEN static int32_t& HashCalls()
    {
        static int32_t s_Calls = 0;
        return s_Calls;
    }

    int32_t m_Key = 0;
    int32_t m_Hash = 0;
};

class FixedFilter : public QuarnEngine::MonoBehaviour, public QuarnEngine::ICanvasRaycastFilter
{
    SCRIPT_CLASS(FixedFilter, QuarnEngine::MonoBehaviour)

public:
    bool IsRaycastLocationValid(QuarnEngine::Vector2 sp, ScriptRuntime::Ref<QuarnEngine::Camera> eventCamera) override
    {
        ++m_Asked;
        return m_Valid;
    }
    bool m_Valid = true;
    int32_t m_Asked = 0;
};

// A maskable graphic that uploads neither mesh nor material, so that clipping tests leave the canvas
// renderer's upload natives to the tests that replace them.
class QuietGraphic : public QuarnEngine::UI::MaskableGraphic
{
    SCRIPT_CLASS(QuietGraphic, QuarnEngine::UI::MaskableGraphic)

protected:
    void UpdateMaterial() override {}
    void UpdateGeometry() override {}
};

// Moves every vertex by m_Offset in x, or throws once it has moved them when m_Throw is set.
class ShiftEffect : public QuarnEngine::UI::BaseMeshEffect
{
    SCRIPT_CLASS(ShiftEffect, QuarnEngine::UI::BaseMeshEffect)

public:
    using BaseMeshEffect::ModifyMesh;
    void ModifyMesh(ScriptRuntime::Ref<QuarnEngine::UI::VertexHelper> vh) override
    {
        ++m_Calls;
        QuarnEngine::UIVertex vertex{};
        for (int32_t i = 0; i < vh->get_currentVertCount(); ++i)
        {
            vh->PopulateUIVertex(vertex, i);
            vertex.position.x += m_Offset;
            vh->SetUIVertex(vertex, i);
        }
        if (m_Throw)
            ScriptRuntime::ThrowInvalidOperation("the effect failed");
    }
    float m_Offset = 1.0f;
    bool m_Throw = false;
    int32_t m_Calls = 0;
};

// A layout element answering the sizes it was given (-1: no opinion) at its priority.
class FixedLayoutElement : public QuarnEngine::MonoBehaviour, public QuarnEngine::UI::ILayoutElement
{
    SCRIPT_CLASS(FixedLayoutElement, QuarnEngine::MonoBehaviour)

public:
    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float get_minWidth() override { return m_Min; }
    float get_preferredWidth() override { return m_Preferred; }
    float get_flexibleWidth() override { return -1.0f; }
    float get_minHeight() override { return -1.0f; }
    float get_preferredHeight() override { return -1.0f; }
    float get_flexibleHeight() override { return -1.0f; }
    int32_t get_layoutPriority() override { return m_Priority; }
    float m_Min = -1.0f;
    float m_Preferred = -1.0f;
    int32_t m_Priority = 1;
};

// A layout group (also a layout element) writing each layout call as "<object name>:<call>", then
// running m_OnCall with the call's name.
class RecordingLayoutGroup : public QuarnEngine::MonoBehaviour,
                             public QuarnEngine::UI::ILayoutElement,
                             public QuarnEngine::UI::ILayoutController,
                             public QuarnEngine::UI::ILayoutGroup
{
    SCRIPT_CLASS(RecordingLayoutGroup, QuarnEngine::MonoBehaviour)

public:
    void CalculateLayoutInputHorizontal() override { Log("CalcH"); }
    void CalculateLayoutInputVertical() override { Log("CalcV"); }
    float get_minWidth() override { return -1.0f; }
    float get_preferredWidth() override { return -1.0f; }
    float get_flexibleWidth() override { return -1.0f; }
    float get_minHeight() override { return -1.0f; }
    float get_preferredHeight() override { return -1.0f; }
    float get_flexibleHeight() override { return -1.0f; }
    int32_t get_layoutPriority() override { return 0; }
    void SetLayoutHorizontal() override { Log("GroupH"); }
    void SetLayoutVertical() override { Log("GroupV"); }

    SCRIPT_HIDDEN std::function<void(const std::string& call)> m_OnCall;

private:
    SCRIPT_HIDDEN void Log(const char* call)
    {
        CallLog().push_back(get_name()->ToUtf8() + ":" + call);
        if (m_OnCall)
            m_OnCall(call);
    }
};

// A controller of its own rectangle writing "<object name>:SelfH" and ":SelfV".
class RecordingSelfController : public QuarnEngine::MonoBehaviour,
                                public QuarnEngine::UI::ILayoutController,
                                public QuarnEngine::UI::ILayoutSelfController
{
    SCRIPT_CLASS(RecordingSelfController, QuarnEngine::MonoBehaviour)

public:
    void SetLayoutHorizontal() override
    {
        CallLog().push_back(get_name()->ToUtf8() + ":SelfH");
        if (m_Resize.x > 0.0f)
            ScriptRuntime::Cast<QuarnEngine::RectTransform>(get_transform())->set_sizeDelta(m_Resize);
        if (m_OnHorizontal)
            m_OnHorizontal();
    }
    void SetLayoutVertical() override { CallLog().push_back(get_name()->ToUtf8() + ":SelfV"); }
    // A size it gives its rectangle in the horizontal pass, when positive.
    QuarnEngine::Vector2 m_Resize{0.0f, 0.0f};
    // Run at the end of its horizontal call, when set.
    SCRIPT_HIDDEN std::function<void()> m_OnHorizontal;
};

// The module "CanvasUpdateTests.dll", after the core module; once.
void RegisterCanvasUpdateTestScripts();
} // namespace CanvasUpdateTestScripts
