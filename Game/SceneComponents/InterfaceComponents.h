#pragma once
// Small interface and rendering components.
// NotifyingScrollRect, NotifyingScrollbar: the UI package's scroll controls that tell a callback when
// the user starts to interact (a drag or a wheel scroll; a drag on the bar), after the base handled it.
// TextureTilingByScale: its renderer's main texture repeated tilingPerUnit times per unit of a
// transform's local scale (computed at start, set every frame).
// Markers that other code finds by type, and ValuePair, a value with two references that compares by
// its value. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/UI/ScrollRect.h"
#include "ScriptAPI/UI/Scrollbar.h"
#include "StandIns/ScriptRuntime/Nullable.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class NotifyingScrollRect final : public QuarnEngine::UI::ScrollRect
{
    SCRIPT_CLASS(NotifyingScrollRect, QuarnEngine::UI::ScrollRect)

public:
    Ref<QuarnEngine::RectTransform> get_ViewRect() { return get_viewRect(); }
    void OnBeginDrag(Ref<QuarnEngine::UI::PointerEventData> eventData) override;
    void OnScroll(Ref<QuarnEngine::UI::PointerEventData> eventData) override;

    Ref<System::Action<>> interactionStarted;
};

class NotifyingScrollbar final : public QuarnEngine::UI::Scrollbar
{
    SCRIPT_CLASS(NotifyingScrollbar, QuarnEngine::UI::Scrollbar)

public:
    void Notify();
    void OnBeginDrag(Ref<QuarnEngine::UI::PointerEventData> eventData) override;

    Ref<System::Action<>> notify;
};

class TextureTilingByScale final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(TextureTilingByScale, QuarnEngine::MonoBehaviour)

public:
    void Start();
    void Update();

    QuarnEngine::Vector2 tilingPerUnit{1.0f, 1.0f};
    Ref<QuarnEngine::Transform> scaleSource;
    Ref<QuarnEngine::Material> material;
    QuarnEngine::Vector2 textureScale;
};

class SceneMarker : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(SceneMarker, Ostrevan::ExtendedBehaviour)
};
class SceneMarkerA final : public SceneMarker
{
    SCRIPT_CLASS(SceneMarkerA, SceneMarker)
};
class SceneMarkerB final : public SceneMarker
{
    SCRIPT_CLASS(SceneMarkerB, SceneMarker)
};
class PlainMarker final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(PlainMarker, QuarnEngine::MonoBehaviour)
};
class LibraryMarker final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(LibraryMarker, Ostrevan::ExtendedBehaviour)
};
class FlagMarker final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(FlagMarker, QuarnEngine::MonoBehaviour)

public:
    bool flag = true;
};

struct ValuePair
{
    SCRIPT_STRUCT(ValuePair)
    double value = 0.0;
    Ref<System::Object> first;
    Ref<System::Object> second;

    static bool op_Equality(ValuePair a, ValuePair b) { return a.value == b.value; }
    static bool op_Inequality(ValuePair a, ValuePair b) { return !op_Equality(a, b); }
    // Absent records: two are equal, one against a present record is not.
    SCRIPT_HIDDEN static bool op_Equality(System::Nullable<ValuePair> a, System::Nullable<ValuePair> b)
    {
        if (!a.hasValue || !b.hasValue)
            return a.hasValue == b.hasValue;
        return op_Equality(a.value, b.value);
    }
    SCRIPT_HIDDEN static bool op_Inequality(System::Nullable<ValuePair> a, System::Nullable<ValuePair> b)
    {
        return !op_Equality(a, b);
    }
};
} // namespace Brenvik
