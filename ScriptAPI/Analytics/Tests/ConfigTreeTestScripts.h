#pragma once
// Script classes of the configuration-tree reading tests (image "ConfigTreeTests.dll"): a field of
// each kind the reader converts (scalars, text, engine value types, the class-backed values, arrays,
// lists, a fixed buffer, nested objects and arrays of them, engine-object and managed references) and
// an after-deserialize callback that counts its calls.
#include "ScriptAPI/Core/MathValueTypes.h"
#include "ScriptAPI/Core/NativeValueClasses.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace ConfigTreeTests
{
using ScriptRuntime::Ref;
using System::Array;
using System::Collections::Generic::List;

class SCRIPT_ATTR(Serializable) Entry : public System::Object
{
    SCRIPT_CLASS(Entry, System::Object)

public:
    int32_t m_Count = 0;
    Ref<System::String> m_Label;
};

// Four ints laid out as the compiler lays out a fixed buffer: the first element is the registered
// field. The field holding it (in a struct, as fixed buffers are) carries FixedBufferAttribute (added
// by the tests' set-up).
struct Int4Buffer
{
    SCRIPT_STRUCT(Int4Buffer)
    int32_t FixedElementField;
    SCRIPT_HIDDEN int32_t m_More[3];
};

struct SCRIPT_ATTR(Serializable) Block
{
    SCRIPT_STRUCT(Block)
    Int4Buffer m_Values;
};

class Settings : public QuarnEngine::Object, public QuarnEngine::ISerializationCallbackReceiver
{
    SCRIPT_CLASS(Settings, QuarnEngine::Object)

public:
    void OnBeforeSerialize() override {}
    void OnAfterDeserialize() override { ++m_AfterCount; }

    int32_t m_Int = 0;
    float m_Single = 0;
    double m_Double = 0;
    bool m_Bool = false;
    uint8_t m_Byte = 0;
    char16_t m_Char = 0;
    int64_t m_Long = 0;
    uint64_t m_ULong = 0;
    Ref<System::String> m_Text;
    QuarnEngine::Vector3 m_Position;
    QuarnEngine::Color32 m_Tint;
    QuarnEngine::LayerMask m_Mask;
    Ref<QuarnEngine::Gradient> m_Gradient;
    Ref<QuarnEngine::RectOffset> m_Offset;
    Ref<Array<int32_t>> m_Numbers;
    Ref<List<float>> m_Weights;
    Ref<Array<System::String>> m_Words;
    Block m_Block;
    Ref<Entry> m_Entry;
    Ref<Array<Entry>> m_Entries;
    Ref<QuarnEngine::Object> m_Target;
    SCRIPT_ATTR(SerializeReference) Ref<Entry> m_Shared;
    SCRIPT_HIDDEN int32_t m_AfterCount = 0;
};

// Registers the classes (once per process; ConfigTreeTestScripts.cpp adds the fixed buffer's attribute).
void EnsureConfigTreeTestScripts();
// The generated registration (Generated/ConfigTreeTestScripts.cpp).
void RegisterConfigTreeTestScripts();
} // namespace ConfigTreeTests
