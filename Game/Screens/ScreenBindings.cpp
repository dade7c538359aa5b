/*
 * Two views that pull from game services: a label that rebuilds its text in one reused builder,
 * and a visibility rule over two level sources. The sources are looked up during initialisation
 * and read on each refresh, where one that is still null counts as holding no level.
 */
#include "Game/Screens/ScreenBindings.h"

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
    // The builder is kept between calls, so it is emptied first or the old text would stay in
    // front. A null source leaves the prefix alone.
    text->set_Length(0);
    text->Append(System::String::FromUtf8(kDeviceLabelPrefix));
    if (from)
        text->Append(System::String::FromUtf8(ScriptRuntime::FormatValueToUtf8(ScriptRuntime::Box(from->get_Mode()).Get(), "")));
    return text->ToString();
}

Ref<System::Object> PairedSourceVisibility::OnInitialize()
{
    Ref<System::Object> defaults = UiVisibilityController::OnInitialize();
    return Ostrevan::RoutineSet::Of3(defaults, ResolveComponent<LevelSource>(this, firstSource, firstSourceName),
                                     ResolveComponent<LevelSource>(this, secondSource, secondSourceName));
}

void PairedSourceVisibility::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    // SetVisible applies its value against invert: asking for invert itself hides the element.
    const bool bothLoaded = firstSource && secondSource && firstSource->get_HasLevel() && secondSource->get_HasLevel();
    SetVisible(bothLoaded ? true : invert);
}
} // namespace Brenvik
