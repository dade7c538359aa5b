#pragma once
// Argument records of the native plug-in's calls, in the plug-in's terms: four fixed names, a size with
// a description (four presets), and a set of optional properties with custom entries exported as one
// dictionary. Plain objects; the presets are made on first use, on the main thread.
#include "StandIns/ScriptRuntime/Dictionary.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace OstrevanPlugins
{
using ScriptRuntime::Ref;

class PluginNames final : public System::Object
{
    SCRIPT_CLASS(PluginNames, System::Object)

public:
    static Ref<System::String> get_Name1();
    static Ref<System::String> get_Name2();
    static Ref<System::String> get_Name3();
    static Ref<System::String> get_Name4();
};

class PluginSize final : public System::Object
{
    SCRIPT_CLASS(PluginSize, System::Object)

public:
    SCRIPT_HIDDEN static constexpr const char* kCustomDescription = "custom";

    // A custom size.
    void Ctor(int32_t width_, int32_t height_);
    // A size the plug-in picks by its description: width and height 0.
    void Ctor(Ref<System::String> description_);

    Ref<System::String> GetDescription() { return description; }
    int32_t GetWidth() { return width; }
    int32_t GetHeight() { return height; }

    static Ref<PluginSize> get_Preset1();
    static Ref<PluginSize> get_Preset2();
    static Ref<PluginSize> get_Preset3();
    static Ref<PluginSize> get_Preset4();

    int32_t width = 0;
    int32_t height = 0;
    Ref<System::String> description;

private:
    // Makes the four presets once.
    SCRIPT_HIDDEN static void MakePresets();
    static inline Ref<PluginSize> preset1;
    static inline Ref<PluginSize> preset2;
    static inline Ref<PluginSize> preset3;
    static inline Ref<PluginSize> preset4;
};

class PluginProperties final : public System::Object
{
    SCRIPT_CLASS(PluginProperties, System::Object)

public:
    using Entries = System::Collections::Generic::Dictionary<System::String, System::Object>;

    void Ctor();
    // A present key raises ArgumentException, a null one ArgumentNullException; nothing changes then.
    void AddCustom(Ref<System::String> key, Ref<System::Object> value);
    // The set properties under their keys in declaration order, then the custom entries whose keys are
    // not among them; a new dictionary each call.
    Ref<Entries> Export();

    int32_t number1 = -1;      // set when not -1
    Ref<System::String> text1; // set when neither null nor empty
    int32_t number2 = -1;      // set when not -1
    int32_t flagNumber = -1;   // set when 0 or 1
    int64_t number3 = -1;      // set when not -1
    Ref<System::String> text2; // set when neither null nor empty
    double realNumber = 0.0;   // set when above 0
    Ref<Entries> customEntries;
};
} // namespace OstrevanPlugins
