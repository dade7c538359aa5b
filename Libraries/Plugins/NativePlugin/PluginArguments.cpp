/*
 * Builds argument values: fixed names, sizes with a description, and a property dictionary. Names
 * are new strings on each call, while the size presets are made together on first request and then
 * shared. Export collects the set properties and the custom entries into a new dictionary and
 * leaves its source unchanged.
 */
#include "Libraries/Plugins/NativePlugin/PluginArguments.h"

#include "StandIns/ScriptRuntime/Boxing.h"

namespace OstrevanPlugins
{
namespace PluginArgumentsCpp
{
Ref<System::String> ArgumentText(const char* text)
{
    return System::String::FromUtf8(text);
}
} // namespace PluginArgumentsCpp

using namespace PluginArgumentsCpp;

Ref<System::String> PluginNames::get_Name1()
{
    return ArgumentText("primary");
}

Ref<System::String> PluginNames::get_Name2()
{
    return ArgumentText("secondary");
}

Ref<System::String> PluginNames::get_Name3()
{
    return ArgumentText("tertiary");
}

Ref<System::String> PluginNames::get_Name4()
{
    return ArgumentText("fallback");
}

void PluginSize::Ctor(int32_t width_, int32_t height_)
{
    width = width_;
    height = height_;
    // A size given by numbers always has the custom description; the other constructor sets the
    // description alone.
    description = ArgumentText(kCustomDescription);
}

void PluginSize::Ctor(Ref<System::String> description_)
{
    description = description_;
}

void PluginSize::MakePresets()
{
    // preset1 stands for all four, so a further preset must be made in this same block. Callers
    // share these objects, and a change through one reference shows in all.
    if (preset1)
        return;
    preset1 = ScriptRuntime::New<PluginSize>(ArgumentText("compact"));
    preset2 = ScriptRuntime::New<PluginSize>(ArgumentText("regular"));
    preset3 = ScriptRuntime::New<PluginSize>(ArgumentText("wide"));
    preset4 = ScriptRuntime::New<PluginSize>(ArgumentText("adaptive"));
}

Ref<PluginSize> PluginSize::get_Preset1()
{
    MakePresets();
    return preset1;
}

Ref<PluginSize> PluginSize::get_Preset2()
{
    MakePresets();
    return preset2;
}

Ref<PluginSize> PluginSize::get_Preset3()
{
    MakePresets();
    return preset3;
}

Ref<PluginSize> PluginSize::get_Preset4()
{
    MakePresets();
    return preset4;
}

void PluginProperties::Ctor()
{
    customEntries = ScriptRuntime::New<Entries>();
}

void PluginProperties::AddCustom(Ref<System::String> key, Ref<System::Object> value)
{
    customEntries->Add(key, value);
}

Ref<PluginProperties::Entries> PluginProperties::Export()
{
    Ref<Entries> exported = ScriptRuntime::New<Entries>();
    // -1 marks an unset number, so 0 is exported.
    if (number1 != -1)
        exported->Add(ArgumentText("number1"), ScriptRuntime::Box(number1));
    if (!System::String::IsNullOrEmpty(text1.Get()))
        exported->Add(ArgumentText("text1"), text1);
    if (number2 != -1)
        exported->Add(ArgumentText("number2"), ScriptRuntime::Box(number2));
    // Only 0 and 1 count as set; -1 or 2 leaves the key out.
    if (flagNumber == 0 || flagNumber == 1)
        exported->Add(ArgumentText("flagNumber"), ScriptRuntime::Box(flagNumber));
    if (number3 != -1)
        exported->Add(ArgumentText("number3"), ScriptRuntime::Box(number3));
    if (!System::String::IsNullOrEmpty(text2.Get()))
        exported->Add(ArgumentText("text2"), text2);
    // Zero, negative values and NaN all fail this test and are left out.
    if (realNumber > 0.0)
        exported->Add(ArgumentText("realNumber"), ScriptRuntime::Box(realNumber));
    // The first entry of a key wins: a set property over a custom entry of its key.
    for (const auto& entry : *customEntries)
        if (!exported->ContainsKey(entry.get_Key()))
            exported->Add(entry.get_Key(), entry.get_Value());
    // With number1 at 5 and custom entries number1 = 9 and x = 2, the result holds number1 = 5 and
    // x = 2; with number1 at -1 the custom 9 goes through.
    return exported;
}
} // namespace OstrevanPlugins
