#pragma once
// The glyphs of the pad buttons that raise the menus' input commands: InputGlyphTable, a scene singleton
// holding per platform a list of command codes with their glyph (a sprite and a material), chooses once
// per run which platform's list applies and answers which glyph shows a command; three images put a
// glyph on the UI image of their object: a command of their own, the command of a menu button, and the
// command the reset-progress confirmation asks for now. A command without a glyph raises
// NullReferenceException in the image's step and the image keeps what it showed. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/UI/Image.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class ResetProgressButton;

class SCRIPT_ATTR(Serializable) InputGlyph final : public System::Object
{
    SCRIPT_CLASS(InputGlyph, System::Object)

public:
    Ref<QuarnEngine::Sprite> sprite;
    Ref<QuarnEngine::Material> material;
};

class SCRIPT_ATTR(Serializable) InputGlyphEntry final : public System::Object
{
    SCRIPT_CLASS(InputGlyphEntry, System::Object)

public:
    // An input command code (InputAction).
    int32_t command = 0;
    Ref<InputGlyph> glyph;
};

class SCRIPT_ATTR(Serializable) InputGlyphProfile final : public System::Object
{
    SCRIPT_CLASS(InputGlyphProfile, System::Object)

public:
    // The command codes of a new profile's entries, in their order.
    SCRIPT_HIDDEN static constexpr int32_t kDefaultCommands[] = {8, 9, 3, 11, 2, 0, 12, 7, 6, 5, 4, 10, 1};

    void Ctor();

    // An Ostrevan::Platform number.
    int32_t platform = 0;
    Ref<System::Collections::Generic::List<InputGlyphEntry>> entries;
};

class InputGlyphTable final : public Ostrevan::Singleton<InputGlyphTable>
{
    SCRIPT_CLASS(InputGlyphTable, Ostrevan::Singleton<InputGlyphTable>)

public:
    // On Android, the pads whose model names hold this text have glyphs of their own.
    SCRIPT_HIDDEN static constexpr const char* kPadModelText = "QuarnPad";

    void Ctor();

    // Chooses the profile on the first call: the running platform's first, else the table's first (an
    // empty table raises InvalidOperationException); later calls return at once.
    static void SelectProfile();
    // The glyph of the chosen profile's first entry for the command; null when there is none.
    static Ref<InputGlyph> GetGlyph(int32_t command);
    // Forgets the choice, so that the next lookup chooses again (tests change platforms).
    SCRIPT_HIDDEN static void ForgetChoice();

    Ref<System::Collections::Generic::List<InputGlyphProfile>> profiles;

private:
    static Ref<InputGlyphProfile> FirstFor(const Ref<InputGlyphTable>& table, int32_t platform);

    static inline Ref<InputGlyphProfile> currentProfile;
    static inline bool profileChosen = false;
};

// Puts the command's glyph on the image: its sprite, then its material.
void ShowCommandGlyph(const Ref<QuarnEngine::UI::Image>& image, int32_t command);

class CommandGlyphImage final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(CommandGlyphImage, Ostrevan::ExtendedBehaviour)

public:
    // After the base routine, shows command's glyph once.
    Ref<System::Object> OnInitialize() override;

    int32_t command = 0;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};

class ButtonCommandGlyphImage final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ButtonCommandGlyphImage, Ostrevan::ExtendedBehaviour)

public:
    // Resolves the menu button, then shows the glyph of its command once.
    Ref<System::Object> OnInitialize() override;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};

class RequestedCommandGlyphImage final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(RequestedCommandGlyphImage, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    // Every refresh (each notification of the button) shows the glyph of its requested command.
    void OnRefresh() override;

    Ref<ResetProgressButton> source;
    Ref<QuarnEngine::UI::Image> image;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
