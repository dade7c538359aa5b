#pragma once
// Script classes of the JSON-reading tests (image "Game.dll", beside the direct-memory transfer's test
// classes): the field kinds those lack (an enumeration backed by a byte, lists of engine values, a
// gradient, a renamed field) and nested serialization callbacks that record their order.
#include "ScriptAPI/Core/BindingAttributes.h"
#include "ScriptAPI/Core/MathValueTypes.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/NativeValueClasses.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>
#include <string>

namespace JSONReadTests
{
using ScriptRuntime::Ref;
using System::Array;
using System::Collections::Generic::List;

enum class SmallMood : uint8_t
{
    Calm = 0,
    Angry = 7,
};

// Appends to one log shared by the callback tests.
class SCRIPT_ATTR(Serializable) LoggedInner : public System::Object, public QuarnEngine::ISerializationCallbackReceiver
{
    SCRIPT_CLASS(LoggedInner, System::Object)

public:
    void OnBeforeSerialize() override {}
    void OnAfterDeserialize() override { s_Log += "inner;"; }

    int32_t m_Value = 0;
    SCRIPT_HIDDEN static inline std::string s_Log;
};

class LoggedOuter : public QuarnEngine::Object, public QuarnEngine::ISerializationCallbackReceiver
{
    SCRIPT_CLASS(LoggedOuter, QuarnEngine::Object)

public:
    void OnBeforeSerialize() override {}
    void OnAfterDeserialize() override { LoggedInner::s_Log += "outer;"; }

    Ref<LoggedInner> m_Inner;
    int32_t m_Value = 0;
};

class JSONHolder : public QuarnEngine::Object
{
    SCRIPT_CLASS(JSONHolder, QuarnEngine::Object)

public:
    SmallMood m_Small = SmallMood::Calm;
    Ref<List<int32_t>> m_List;
    Ref<List<QuarnEngine::LayerMask>> m_Masks;
    Ref<QuarnEngine::Gradient> m_Gradient;
    Ref<Array<QuarnEngine::AnimationCurve>> m_Curves;
    QuarnEngine::Vector4 m_Vector4;
    QuarnEngine::Vector2Int m_Cell2;
    QuarnEngine::RectInt m_Box;
    QuarnEngine::BoundsInt m_Volume;
    QuarnEngine::PropertyName m_Property;
    Ref<QuarnEngine::MonoBehaviour> m_Behaviour;
    SCRIPT_ATTR(SerializeReference) Ref<Array<LoggedInner>> m_Shared;
    SCRIPT_ATTR(FormerlySerializedAs("m_OldName")) SCRIPT_ATTR(FormerlySerializedAs("m_OlderName")) int32_t m_Renamed = 0;
};

// A fixed-size buffer of four Booleans, laid out as the compiler does (FixedBufferAttribute is added by
// the writing tests' set-up).
struct BoolBuffer
{
    SCRIPT_STRUCT(BoolBuffer)
    bool FixedElementField;
    SCRIPT_HIDDEN bool m_More[3];
};

struct SCRIPT_ATTR(Serializable) WithBoolBuffer
{
    SCRIPT_STRUCT(WithBoolBuffer)
    BoolBuffer m_Values;
    int32_t m_After;
};

// The field kinds the writing tests add, and a before-serialize hook that shows when it ran.
class JSONWriteHolder : public QuarnEngine::Object, public QuarnEngine::ISerializationCallbackReceiver
{
    SCRIPT_CLASS(JSONWriteHolder, QuarnEngine::Object)

public:
    void OnBeforeSerialize() override
    {
        ++m_BeforeCount;
        m_Value = m_BeforeCount * 10;
    }
    void OnAfterDeserialize() override { ++m_AfterCount; }

    int32_t m_Value = 0;
    Ref<Array<bool>> m_Flags;
    Ref<Array<uint8_t>> m_Bytes;
    WithBoolBuffer m_Toggles;
    QuarnEngine::Rendering::SphericalHarmonicsL2 m_Light;
    Ref<Array<uint64_t>> m_Wide;
    Ref<List<System::String>> m_Words;
    SCRIPT_HIDDEN int32_t m_BeforeCount = 0;
    SCRIPT_HIDDEN int32_t m_AfterCount = 0;
};

void RegisterJSONReadTestScripts();
} // namespace JSONReadTests

SCRIPT_ENUM(JSONReadTests::SmallMood)
