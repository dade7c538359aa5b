#pragma once
// Script classes of the direct-memory transfer tests (image "Game.dll"): a holder with a field of
// every serializable kind, the classes it nests, an older layout of it, a callback receiver and the
// cases the field rules refuse. Holders derive from the engine's Object, where the field walk stops,
// as script components and assets do.
#include "Runtime/MonoSerialization/GUIStyleLayout.h"
#include "ScriptAPI/Core/BindingAttributes.h"
#include "ScriptAPI/Core/Events/GenericEvents.h"
#include "ScriptAPI/Core/MathValueTypes.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/NativeValueClasses.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>
#include <string>

namespace DirectMemoryTests
{
using ScriptRuntime::Ref;
using System::Array;
using System::Collections::Generic::Dictionary;
using System::Collections::Generic::List;

enum class Mood : int32_t
{
    Calm = 0,
    Angry = 7,
};

enum class WideMood : int64_t
{
    Calm = 0,
    Huge = 5000000000,
};

struct SCRIPT_ATTR(Serializable) Point
{
    SCRIPT_STRUCT(Point)
    int32_t m_X;
    float m_Y;
};

class SCRIPT_ATTR(Serializable) Inner : public System::Object
{
    SCRIPT_CLASS(Inner, System::Object)

public:
    int32_t m_Value = 0;
    Ref<System::String> m_Label;
};

// Not serializable: never walked as a nested class.
class Loose : public System::Object
{
    SCRIPT_CLASS(Loose, System::Object)

public:
    int32_t m_Value = 0;
};

class SCRIPT_ATTR(Serializable) Base : public QuarnEngine::Object
{
    SCRIPT_CLASS(Base, QuarnEngine::Object)

public:
    int32_t m_BaseValue = 0;
};

class Holder : public Base
{
    SCRIPT_CLASS(Holder, Base)

public:
    int32_t m_Int = 0;
    bool m_Bool = false;
    float m_Float = 0;
    int16_t m_Short = 0;
    int64_t m_Long = 0;
    char16_t m_Char = 0;
    uint8_t m_Byte = 0;
    int8_t m_SByte = 0;
    uint16_t m_UShort = 0;
    uint32_t m_UInt = 0;
    uint64_t m_ULong = 0;
    double m_Double = 0;
    Ref<System::String> m_Text;
    Mood m_Mood = Mood::Calm;
    QuarnEngine::Vector2 m_Vector2;
    QuarnEngine::Vector3 m_Position;
    QuarnEngine::Vector3Int m_Cell;
    QuarnEngine::Quaternion m_Rotation;
    QuarnEngine::Color m_Color;
    QuarnEngine::Color32 m_Tint;
    QuarnEngine::Rect m_Area;
    QuarnEngine::Bounds m_Bounds;
    QuarnEngine::Matrix4x4 m_Matrix;
    QuarnEngine::LayerMask m_Mask;
    Ref<Array<int32_t>> m_Numbers;
    Ref<Array<int16_t>> m_Shorts;
    Ref<List<QuarnEngine::Vector3>> m_Path;
    Ref<Array<System::String>> m_Names;
    Point m_Point;
    Ref<Array<Point>> m_Points;
    Ref<Inner> m_Inner;
    Ref<Array<Inner>> m_Inners;
    Ref<QuarnEngine::Object> m_Target;
    Ref<Array<QuarnEngine::Object>> m_Targets;
    SCRIPT_ATTR(SerializeReference) Ref<Inner> m_SharedA;
    SCRIPT_ATTR(SerializeReference) Ref<Inner> m_SharedB;
    Ref<QuarnEngine::AnimationCurve> m_Curve;
    Ref<QuarnEngine::RectOffset> m_Padding;

    // Refused by the field rules.
    static inline int32_t s_Static = 0;
    Ref<System::Action<>> m_Event;
    Ref<Dictionary<int32_t, int32_t>> m_Map;
    Ref<Loose> m_Loose;
    WideMood m_WideMood = WideMood::Calm;

    int32_t GetPrivate() const { return m_Private; }
    void SetPrivate(int32_t value) { m_Private = value; }
    int32_t GetHidden() const { return m_Hidden; }
    void SetHidden(int32_t value) { m_Hidden = value; }

private:
    SCRIPT_ATTR(SerializeField) int32_t m_Private = 0;
    int32_t m_Hidden = 0;
};

// An older layout of a holder: fewer fields, one stored with another type.
class HolderV1 : public QuarnEngine::Object
{
    SCRIPT_CLASS(HolderV1, QuarnEngine::Object)

public:
    int16_t m_Int = 0;     // now an int
    float m_Float = 0;
    Ref<System::String> m_Text;
    Ref<Array<int32_t>> m_Numbers;
    int32_t m_Removed = 0; // gone from the current layout
};

class Receiver : public QuarnEngine::Object, public QuarnEngine::ISerializationCallbackReceiver
{
    SCRIPT_CLASS(Receiver, QuarnEngine::Object)

public:
    void OnBeforeSerialize() override { ++m_BeforeCount; }
    void OnAfterDeserialize() override { ++m_AfterCount; }

    int32_t m_Value = 0;
    SCRIPT_HIDDEN int32_t m_BeforeCount = 0;
    SCRIPT_HIDDEN int32_t m_AfterCount = 0;
};

// Twenty fields, for the reading benchmark and the threads test.
class Wide : public QuarnEngine::Object
{
    SCRIPT_CLASS(Wide, QuarnEngine::Object)

public:
    int32_t m_A0 = 0, m_A1 = 0, m_A2 = 0, m_A3 = 0, m_A4 = 0;
    float m_B0 = 0, m_B1 = 0, m_B2 = 0, m_B3 = 0, m_B4 = 0;
    bool m_C0 = false, m_C1 = false;
    int64_t m_D0 = 0, m_D1 = 0;
    QuarnEngine::Vector3 m_E0, m_E1;
    double m_F0 = 0, m_F1 = 0;
    int16_t m_G0 = 0;
    uint32_t m_H0 = 0;
};

// A chain of serializable classes nested deeper than the depth limit.
class SCRIPT_ATTR(Serializable) Chain : public System::Object
{
    SCRIPT_CLASS(Chain, System::Object)

public:
    int32_t m_Value = 0;
    Ref<Chain> m_Next; // a field of its own class: refused
};

// An object held by reference that itself references an engine object.
class SCRIPT_ATTR(Serializable) Linked : public System::Object
{
    SCRIPT_CLASS(Linked, System::Object)

public:
    Ref<QuarnEngine::Object> m_Target;
};

class Referrer : public QuarnEngine::Object
{
    SCRIPT_CLASS(Referrer, QuarnEngine::Object)

public:
    SCRIPT_ATTR(SerializeReference) Ref<Linked> m_Link;
};

// Stands for the GUI module's style class: a style value behind the native pointer, and the hook the
// readers call after reading one.
class GUIStyle final : public System::Object
{
    SCRIPT_CLASS(GUIStyle, System::Object)

public:
    void Ctor();
    ~GUIStyle() override;
    void InternalOnAfterDeserialize() { ++m_AfterDeserializeCount; }
    SCRIPT_HIDDEN GUIStyleData* GetNative() const { return static_cast<GUIStyleData*>(m_Ptr); }

private:
    void* m_Ptr = nullptr;

public:
    int32_t m_AfterDeserializeCount = 0;
};

class Styled : public QuarnEngine::Object
{
    SCRIPT_CLASS(Styled, QuarnEngine::Object)

public:
    Ref<GUIStyle> m_Style;
    Ref<Array<GUIStyle>> m_Styles;
    int32_t m_After = 0;
};

// A fixed-size buffer of four ints, as the compiler lays one out: the first element is the registered
// field, the struct is sized for all of them. The field holding it carries FixedBufferAttribute
// (added by the test set-up: markers cannot pass typeof of a primitive).
struct Int4Buffer
{
    SCRIPT_STRUCT(Int4Buffer)
    int32_t FixedElementField;
    SCRIPT_HIDDEN int32_t m_More[3];
};

struct SCRIPT_ATTR(Serializable) WithBuffer
{
    SCRIPT_STRUCT(WithBuffer)
    Int4Buffer m_Values;
    int32_t m_After;
};

class Buffered : public QuarnEngine::Object
{
    SCRIPT_CLASS(Buffered, QuarnEngine::Object)

public:
    WithBuffer m_Buffered;
};

// Nine nested serializable classes: the walk stops at the depth limit.
#define QUARN_DEPTH_LEVEL(Name, Next)                                                                                 \
    class SCRIPT_ATTR(Serializable) Name : public System::Object                                                      \
    {                                                                                                                  \
        SCRIPT_CLASS(Name, System::Object)                                                                            \
                                                                                                                       \
    public:                                                                                                            \
        int32_t m_Value = 0;                                                                                           \
        Ref<Next> m_Next;                                                                                              \
    };
class SCRIPT_ATTR(Serializable) Depth9 : public System::Object
{
    SCRIPT_CLASS(Depth9, System::Object)

public:
    int32_t m_Value = 0;
};
QUARN_DEPTH_LEVEL(Depth8, Depth9)
QUARN_DEPTH_LEVEL(Depth7, Depth8)
QUARN_DEPTH_LEVEL(Depth6, Depth7)
QUARN_DEPTH_LEVEL(Depth5, Depth6)
QUARN_DEPTH_LEVEL(Depth4, Depth5)
QUARN_DEPTH_LEVEL(Depth3, Depth4)
QUARN_DEPTH_LEVEL(Depth2, Depth3)
QUARN_DEPTH_LEVEL(Depth1, Depth2)
#undef QUARN_DEPTH_LEVEL

class Deep : public QuarnEngine::Object
{
    SCRIPT_CLASS(Deep, QuarnEngine::Object)

public:
    Ref<Depth1> m_Root;
};

void RegisterTestScripts();
// A script component: its fields are stored and restored with the behaviour that hosts it.
class ScriptComponent : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(ScriptComponent, QuarnEngine::MonoBehaviour)

public:
    int32_t m_Count = 0;
    Ref<System::String> m_Title;
    Ref<Array<int32_t>> m_Scores;
    Ref<QuarnEngine::Object> m_Target;
};

// A script component whose field was renamed twice, and a nested class with a renamed field: data
// stored under the former names reads into the fields.
class SCRIPT_ATTR(Serializable) RenamedInner : public System::Object
{
    SCRIPT_CLASS(RenamedInner, System::Object)

public:
    SCRIPT_ATTR(FormerlySerializedAs("m_Amount")) int32_t m_Value = 0;
};

class RenamedComponent : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(RenamedComponent, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_ATTR(FormerlySerializedAs("m_Lives")) SCRIPT_ATTR(FormerlySerializedAs("m_Hearts")) int32_t m_Health = 0;
    int32_t m_Armor = 0;
    Ref<RenamedInner> m_Inner;
};

// Inherits the renamed field: its stored data names the fields after this class.
class RenamedComponentChild : public RenamedComponent
{
    SCRIPT_CLASS(RenamedComponentChild, RenamedComponent)
};

// The target of stored event listeners: each call appends to one log shared by the tests.
class EventListenerComponent : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(EventListenerComponent, QuarnEngine::MonoBehaviour)

public:
    void OnFired() { s_Log += "fired;"; }
    void OnNumber(int32_t value) { s_Log += "number " + std::to_string(value) + ";"; }
    void OnScale(float value) { s_Log += "scale " + std::to_string(static_cast<int>(value * 10)) + ";"; }
    void OnToggle(bool value) { s_Log += value ? "on;" : "off;"; }
    void OnText(System::String* text) { s_Log += text == nullptr ? "text null;" : "text " + text->ToUtf8() + ";"; }
    void OnObject(QuarnEngine::Object* value) { s_Log += value == nullptr ? "object null;" : "object set;"; }

    SCRIPT_HIDDEN static inline std::string s_Log;
};

// A component with an event field whose stored listeners travel with its other fields.
class EventHolderComponent : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(EventHolderComponent, QuarnEngine::MonoBehaviour)

public:
    Ref<QuarnEngine::Events::QuarnEvent> m_Clicked;
    Ref<QuarnEngine::Events::QuarnEventOf<int32_t>> m_Scored;
};
} // namespace DirectMemoryTests

SCRIPT_ENUM(DirectMemoryTests::Mood)
SCRIPT_ENUM(DirectMemoryTests::WideMood)
