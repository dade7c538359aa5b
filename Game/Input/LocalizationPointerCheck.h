#pragma once
// The pointer-device check as the language tables' choice of key variants (Game/Localization/LanguageTable.h):
// installs it. Called once when the game module registers. Main thread.

namespace Brenvik
{
void InstallLocalizationPointerCheck();
} // namespace Brenvik
