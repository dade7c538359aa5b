/*
 * Funnels each Format overload into the one taking an argument array, which hands the text to the
 * runtime's composite formatter, and compares two texts exactly or without regard to case.
 */
#include "Libraries/StandardScripts/Utilities/TextFormat.h"

#include "StandIns/ScriptRuntime/TextFormatting.h"

namespace Ostrevan
{
using ScriptRuntime::Ref;
using ObjectArray = System::Array<System::Object>;

Ref<System::String> TextFormat::Format(Ref<System::String> format, Ref<ObjectArray> arguments)
{
    return ScriptRuntime::FormatComposite(format.Get(), arguments.Get());
}

Ref<System::String> TextFormat::Format(Ref<System::Object> provider, Ref<System::String> format,
                                       Ref<ObjectArray> arguments)
{
    return Format(format, arguments);
}

Ref<System::String> TextFormat::Format(Ref<System::String> format, Ref<System::Object> argument)
{
    // A null argument still fills a slot, so {0} has an argument to refer to and {1} has none.
    Ref<ObjectArray> arguments = ObjectArray::New(1);
    (*arguments)[0] = argument;
    return Format(format, arguments);
}

Ref<System::String> TextFormat::Format(Ref<System::String> format, Ref<System::Object> first,
                                       Ref<System::Object> second)
{
    Ref<ObjectArray> arguments = ObjectArray::New(2);
    (*arguments)[0] = first;
    (*arguments)[1] = second;
    return Format(format, arguments);
}

bool TextFormat::EqualsText(Ref<System::String> a, Ref<System::String> b, bool ignoreCase)
{
    // This branch passes nulls on to Equals; the one below calls a method on both texts and so
    // needs them present. With ignoreCase "Ab" and "aB" both become "ab" and match.
    if (!ignoreCase)
        return System::String::Equals(a.Get(), b.Get());
    return System::String::Equals(a->ToLowerInvariant().Get(), b->ToLowerInvariant().Get());
}
} // namespace Ostrevan
