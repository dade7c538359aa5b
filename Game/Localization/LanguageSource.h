#pragma once
// One language a text asset localization reads: its name, the display name and flag language lists show beside it,
// and the text asset of its table. Main thread.
#include "Game/Localization/TabSeparatedTable.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/TextAsset.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class SCRIPT_ATTR(Serializable) LanguageSource final : public System::Object
{
    SCRIPT_CLASS(LanguageSource, System::Object)

public:
    Ref<System::String> name;
    // Shown beside the name in language lists; the service does not read it.
    Ref<System::String> displayName;
    // The flag image beside the name in language lists.
    Ref<QuarnEngine::Sprite> flag;
    Ref<QuarnEngine::TextAsset> textAsset;
};
} // namespace Brenvik
