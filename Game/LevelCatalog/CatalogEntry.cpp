/*
 * Ties an entry's id to its stored progress and spreads progress changes to whoever listens.
 * ReachStatus asks the store, writes if needed, then raises the event and notifies;
 * FollowPrerequisites passes such notifications on to dependent entries. The remaining methods
 * format numbers, descriptions and log lines.
 */
#include "Game/LevelCatalog/CatalogEntry.h"

#include "Game/LevelCatalog/CatalogTexts.h"
#include "Game/LevelCatalog/LevelProgressStore.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Time.h"

#include <cstdio>
#include <string>

namespace Brenvik
{
namespace
{
std::string Utf8(const Ref<System::String>& text)
{
    return text.IsNull() ? std::string() : text->ToUtf8();
}
} // namespace

void CatalogEntry::Ctor(Ref<System::String> id_, Ref<System::Object> source_)
{
    ChangeNotifier::Ctor();
    numberText = System::String::FromUtf8("");
    id = id_;
    source = source_;
}

bool CatalogEntry::HasStatus(int32_t value)
{
    return LevelProgressStore::get_Instance()->HasStatus(id, value);
}

void CatalogEntry::ReachStatus(int32_t value)
{
    // Read before storing, since afterwards the status would count as held and the handlers could
    // not tell a new one.
    const bool had = HasStatus(value);
    if (!had)
        LevelProgressStore::get_Instance()->SetStatus(id, value, false);
    // Handlers run even when nothing was stored: ReachStatus(1) on an entry at status 2 invokes
    // them with (1, false).
    if (Ref<StatusReachedHandler> handlers = statusReached)
        handlers->Invoke(value, !had);
    NotifyListeners();
}

Ref<System::String> CatalogEntry::ToString()
{
    const std::string separator = CatalogTexts::kDescriptionSeparator;
    return System::String::FromUtf8(Utf8(numberText) + separator + GetClass()->GetName() + separator + Utf8(id));
}

void CatalogEntry::FollowPrerequisites(const Ref<System::Collections::Generic::List<CatalogEntry>>& prerequisites)
{
    // One relay serves the whole list. It notifies this entry's own listeners, so a change also
    // travels along chains of prerequisites.
    Ref<Ostrevan::NotifierCallback> relay =
        Ostrevan::NotifierCallback::Bind(this, [](CatalogEntry* self, Ostrevan::ChangeNotifier*) { self->NotifyListeners(); });
    for (int32_t i = 0; i < prerequisites->Count(); ++i)
        (*prerequisites)[i]->AddListener(relay);
}

Ref<System::String> CatalogEntry::FormatNumber(const char* format, int32_t number)
{
    // snprintf cuts longer text to 31 characters; "%02d" with 7 gives "07".
    char text[32];
    std::snprintf(text, sizeof text, format, static_cast<int>(number));
    return System::String::FromUtf8(text);
}

void CatalogEntry::LogLine(const char* format, bool withTime, bool asError)
{
    // The format must match withTime: a floating-point field and then a string when true, a single
    // string when false.
    char line[512];
    const std::string name = Utf8(id);
    if (withTime)
        std::snprintf(line, sizeof line, format, static_cast<double>(QuarnEngine::Time::get_realtimeSinceStartup()), name.c_str());
    else
        std::snprintf(line, sizeof line, format, name.c_str());
    if (asError)
        QuarnEngine::Debug::LogError(System::String::FromUtf8(line));
    else
        QuarnEngine::Debug::Log(System::String::FromUtf8(line));
}
} // namespace Brenvik
