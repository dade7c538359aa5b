/*
 * Builds the label text in one reused TextBuilder, made in Ctor before the first Format call.
 */
#include "Game/Screens/InputDeviceLabel.h"

#include "StandIns/ScriptRuntime/TextFormatting.h"

namespace Brenvik
{
void InputDeviceLabel::Ctor()
{
    BoundLabel<InputModeController>::Ctor();
    text = ScriptRuntime::New<TextBuilder>(kCapacity);
}

Ref<System::String> InputDeviceLabel::Format(Ref<InputModeController> from)
{
    // Emptied first, or each call would append to the last text; a null controller leaves just the
    // prefix.
    text->set_Length(0);
    text->Append(System::String::FromUtf8(kDeviceLabelPrefix));
    if (from)
        text->Append(System::String::FromUtf8(ScriptRuntime::FormatValueToUtf8(ScriptRuntime::Box(from->get_Mode()).Get(), "")));
    return text->ToString();
}
} // namespace Brenvik
