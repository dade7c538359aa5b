#pragma once
// The glyphs of the pad buttons that raise the menus' input commands: a scene singleton holding per platform a list
// of command codes with their glyph, it chooses once per run which platform's list applies and answers which glyph
// shows a command. Main thread.
#include "Game/Options/Glyphs/InputGlyph.h"
#include "Game/Options/Glyphs/InputGlyphProfile.h"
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
} // namespace Brenvik
