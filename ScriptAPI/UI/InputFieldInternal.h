#pragma once
// InputFieldInternal: the small helpers the input field's sources share: whether a referenced object
// is alive, a string's text as a view, and a script string made from a view.
#include "ScriptAPI/UI/InputField.h"

#include <string_view>

namespace QuarnEngine::UI::InputFieldDetail
{
using ScriptRuntime::Ref;

inline bool IsAlive(const Ref<QuarnEngine::Object>& object)
{
    return static_cast<bool>(object);
}

inline std::u16string_view ViewOf(const Ref<System::String>& s)
{
    return s.IsNull() ? std::u16string_view{} : s->View();
}

inline Ref<System::String> Make(std::u16string_view text)
{
    return System::String::New(text);
}
} // namespace QuarnEngine::UI::InputFieldDetail
