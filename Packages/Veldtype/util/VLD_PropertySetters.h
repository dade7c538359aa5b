#pragma once
// Set-if-changed helpers (a setter does its follow-up work only on true), fetching or adding a
// component, growing an array to the next power of two, the event-argument record and the text form
// of two-corner records. Main thread.
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/Array.h"
#include "StandIns/ScriptRuntime/String.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

namespace Veldtype
{
struct VLD_PropertySetters
{
    // Exact channel comparison.
    static bool SetColor(QuarnEngine::Color& current, QuarnEngine::Color value)
    {
        if (current.r == value.r && current.g == value.g && current.b == value.b && current.a == value.a)
            return false;
        current = value;
        return true;
    }
    // A value type's own equality, under which two NaN floats are equal.
    template <class T> static bool SetStruct(T& current, T value)
    {
        if constexpr (std::is_floating_point_v<T>)
        {
            if (current == value || (std::isnan(current) && std::isnan(value)))
                return false;
        }
        else if (current == value)
            return false;
        current = value;
        return true;
    }
    // Both absent, or equal by the object's equality: no change.
    template <class T> static bool SetClass(ScriptRuntime::Ref<T>& current, ScriptRuntime::Ref<T> value)
    {
        if (current.IsNull() && value.IsNull())
            return false;
        if (!current.IsNull() && !value.IsNull() && current.GetObject()->Equals(value.GetObject()))
            return false;
        current = value;
        return true;
    }

    // The object's living component of the type, else a new one.
    template <class T> static ScriptRuntime::Ref<T> GetOrAddComponent(ScriptRuntime::Ref<QuarnEngine::GameObject> owner)
    {
        ScriptRuntime::Ref<T> found = owner->GetComponent<T>();
        if (found)
            return found;
        return owner->AddComponent<T>();
    }

    // The smallest power of two above the old length, keeping the old entries.
    template <class T> static void ResizeInternalArray(ScriptRuntime::Ref<System::Array<T>>& array)
    {
        const int32_t old = array.IsNull() ? 0 : array->Length();
        int32_t length = 1;
        while (length < old + 1)
            length *= 2;
        ScriptRuntime::Ref<System::Array<T>> grown = System::Array<T>::New(length);
        if (old > 0)
            std::copy(array->begin(), array->end(), grown->begin());
        array = grown;
    }

    // "Min (x, y)   Max (x, y)" with two decimals.
    static ScriptRuntime::Ref<System::String> CornersText(QuarnEngine::Vector2 min, QuarnEngine::Vector2 max);
};

// An event's kind code with a number or an array; the package raises none itself.
class VLD_KindEventArgs final : public System::Object
{
    SCRIPT_CLASS(VLD_KindEventArgs, System::Object)

public:
    void Ctor(int32_t kind, float value)
    {
        m_kind = kind;
        m_value = value;
    }
    void Ctor(int32_t kind, ScriptRuntime::Ref<System::Array<System::Object>> values)
    {
        m_kind = kind;
        m_values = values;
    }
    int32_t m_kind = 0;
    float m_value = 0.0f;
    ScriptRuntime::Ref<System::Array<System::Object>> m_values;
};
} // namespace Veldtype
