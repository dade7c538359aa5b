/*
 * Keeps the text as UTF-16 units that the Append overloads extend and set_Length cuts; each Append
 * returns the builder itself, so calls can be chained. ToString makes a String of the current
 * units and leaves the buffer as it is.
 */
#include "Game/UiState/TextBuilder.h"

#include <string>

namespace Brenvik
{
void TextBuilder::Ctor(int32_t capacity)
{
    System::Object::Ctor();
    // Checked before the cast, which would turn a negative capacity into a huge size_t.
    if (capacity < 0)
        ScriptRuntime::ThrowArgumentOutOfRange("capacity");
    m_Units.reserve(static_cast<size_t>(capacity));
}

void TextBuilder::set_Length(int32_t value)
{
    if (value < 0 || value > get_Length())
        ScriptRuntime::ThrowArgumentOutOfRange("value");
    m_Units.resize(static_cast<size_t>(value));
}

Ref<TextBuilder> TextBuilder::Append(Ref<System::String> text)
{
    if (!text.IsNull())
        m_Units.append(text->View());
    return Ref<TextBuilder>(this);
}

Ref<TextBuilder> TextBuilder::Append(int32_t value)
{
    const std::string digits = std::to_string(value);
    m_Units.append(digits.begin(), digits.end());
    return Ref<TextBuilder>(this);
}

Ref<TextBuilder> TextBuilder::Append(bool value)
{
    m_Units.append(value ? u"True" : u"False");
    return Ref<TextBuilder>(this);
}

Ref<System::String> TextBuilder::ToString()
{
    return System::String::New(m_Units);
}
} // namespace Brenvik
