/*
 * Looks flags up by scanning a list shared with the save data and changes the found messages in
 * place, so there is no second copy to keep in step. Setting, asking and reading all go through
 * Find. SetFlag needs the list that the initialisation supplies; before that, lookups simply find
 * nothing.
 */
#include "Game/Saves/NamedFlagStore.h"

#include "Libraries/Diagnostics/DebugGui/DebugGuiScale.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/IMGUI/GUI.h"

namespace Brenvik
{
using KolvaneProtocolBuffersModel::NamedOptionMessage;
using OstrevanDiagnostics::DebugGuiLayout;
using OstrevanDiagnostics::DebugGuiScale;

void NamedFlagStore::Ctor()
{
    Singleton<NamedFlagStore>::Ctor();
}

Ref<System::Object> NamedFlagStore::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> NamedFlagStore::InitializeSteps()
{
    // The lookup fills store, which the next lines read, so the yield has to come first.
    co_yield Ostrevan::RoutineSet::Of(Singleton<NamedFlagStore>::OnInitialize(), ResolveComponent<SaveGameStore>(this, store));
    if (store)
        Flags = store->get_Data()->NamedOptions;
}

Ref<NamedOptionMessage> NamedFlagStore::Find(const Ref<System::String>& name)
{
    if (!Flags)
        return {};
    for (int32_t i = 0; i < Flags->Count(); ++i)
    {
        Ref<NamedOptionMessage> flag = (*Flags)[i];
        if (flag && System::String::Equals(flag->Name.Get(), name.Get()))
            return flag;
    }
    return {};
}

void NamedFlagStore::SetFlag(Ref<System::String> name, bool value)
{
    if (Ref<NamedOptionMessage> flag = Find(name))
    {
        flag->Flag = value;
        return;
    }
    Ref<NamedOptionMessage> flag = ScriptRuntime::New<NamedOptionMessage>();
    flag->Name = name;
    flag->Flag = value;
    Flags->Add(flag);
}

// Tells whether the flag is present, not whether it is on: one stored as false gives true here and
// false from GetFlag.
bool NamedFlagStore::HasFlag(Ref<System::String> name)
{
    return static_cast<bool>(Find(name));
}

bool NamedFlagStore::GetFlag(Ref<System::String> name)
{
    Ref<NamedOptionMessage> flag = Find(name);
    return flag && flag->Flag;
}

DebugGuiLayout NamedFlagStore::DrawDebugGui(bool draw, DebugGuiLayout cursor)
{
    const float height = DebugGuiScale::get_LargeRowHeight();
    const QuarnEngine::Rect heading = DebugGuiLayout::NextRow(cursor, height);
    if (draw)
        QuarnEngine::GUI::Label(heading, System::String::FromUtf8(kHeading));
    // Before the list is taken over the count is 0 and only the heading row is laid out.
    const int32_t count = Flags ? Flags->Count() : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        // The row is taken even when nothing is drawn or the entry is null, so the measured height
        // matches the drawn one.
        const QuarnEngine::Rect row = DebugGuiLayout::NextRow(cursor, height);
        Ref<NamedOptionMessage> flag = (*Flags)[i];
        if (draw && flag)
            flag->Flag = QuarnEngine::GUI::Checkbox(row, flag->Flag, flag->Name);
    }
    return cursor;
}

DebugGuiLayout NamedFlagStore::DrawConsoleRows(DebugGuiLayout layout, bool draw)
{
    return DrawDebugGui(draw, layout);
}
} // namespace Brenvik
