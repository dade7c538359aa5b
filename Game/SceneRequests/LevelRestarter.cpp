#include "Game/SceneRequests/LevelRestarter.h"

#include "Libraries/Diagnostics/DebugGui/DebugGuiScale.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiStyles.h"
#include "Libraries/StandardScripts/Routines/RoutineHandle.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/SceneManager.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/IMGUI/GUI.h"

#include <string>

namespace Brenvik
{
using OstrevanDiagnostics::DebugGuiLayout;
using QuarnEngine::GameObject;
using QuarnEngine::Object;

namespace
{
std::string Utf8(const Ref<System::String>& text)
{
    return text ? text->ToUtf8() : std::string();
}

void LogInfo(const std::string& text)
{
    QuarnEngine::Debug::Log(Ref<System::Object>(System::String::FromUtf8(text)));
}

Ref<System::Array<Object>> AllGameObjects()
{
    return Object::FindObjectsOfType(ScriptRuntime::TypeOf<GameObject>());
}
} // namespace

bool RealtimeWait::MoveNext()
{
    const float now = QuarnEngine::Time::get_realtimeSinceStartup();
    if (state == kNotStarted)
    {
        startTime = now;
        state = kWaiting;
    }
    return now < startTime + duration;
}

Ref<RealtimeWait> LevelRestarter::WaitRealtime(float seconds)
{
    Ref<RealtimeWait> wait = ScriptRuntime::New<RealtimeWait>();
    wait->duration = seconds;
    return wait;
}

Ref<Ostrevan::RoutineHandle> LevelRestarter::RestartAfter(float delay)
{
    return StartRoutine(Restart(delay));
}

Ref<System::Collections::IEnumerator> LevelRestarter::Restart(float delay)
{
    if (delay != 0.0f)
        co_yield Ref<System::Object>(WaitRealtime(delay));
    else
        co_yield Ref<System::Object>();
    Ref<System::Array<Object>> objects = AllGameObjects();
    Ref<GameObject> own = get_gameObject();
    for (int32_t i = 0; objects && i < objects->Length(); ++i)
    {
        Ref<GameObject> go = ScriptRuntime::Cast<GameObject>((*objects)[i].Get());
        if (!go)
            continue;
        const bool kept = go.Get() == own.Get() ||
                          Utf8(go->get_transform()->get_root()->get_gameObject()->get_name()) == kKeptRoot;
        if (kept)
            LogInfo(kKeptPrefix + Utf8(go->get_name()) + kKeptSuffix);
        else
            Object::Destroy(go);
    }
    QuarnEngine::Time::set_timeScale(1.0f);
    co_yield Ref<System::Object>();
    QuarnEngine::SceneManagement::SceneManager::LoadScene(kFirstScene);
}

Ref<Ostrevan::RoutineHandle> ResetTrigger::Trigger()
{
    return StartRoutine(Run());
}

Ref<System::Collections::IEnumerator> ResetTrigger::Run()
{
    if (triggered)
    {
        LogInfo(kAlreadyText);
    }
    else
    {
        LogInfo(StartText());
        triggered = true;
        Ref<GameObject> holder = ScriptRuntime::New<GameObject>();
        holder->AddComponent<LevelRestarter>()->RestartAfter(kRestartDelay);
    }
    co_yield Ref<System::Object>();
}

Ref<System::Array<uint8_t>> PendingLevelData::Take()
{
    Ref<System::Array<uint8_t>> bytes = pending;
    pending = Ref<System::Array<uint8_t>>();
    return bytes;
}

void DebugLevelList::Ctor()
{
    ExtendedBehaviour::Ctor();
    levels = ScriptRuntime::New<System::Collections::Generic::List<QuarnEngine::TextAsset>>();
}

DebugGuiLayout DebugLevelList::DrawList(bool clickable, DebugGuiLayout cursor)
{
    for (int32_t i = 0; levels && i < levels->Count(); ++i)
    {
        Ref<QuarnEngine::TextAsset> level = (*levels)[i];
        if (!level)
            continue;
        const QuarnEngine::Rect row = DebugGuiLayout::NextRow(cursor, OstrevanDiagnostics::DebugGuiScale::get_RowHeight());
        if (!clickable)
            continue;
        if (QuarnEngine::GUI::Button(row, level->get_name(), OstrevanDiagnostics::DebugGuiStyles::get_Button()))
        {
            PendingLevelData::Store(level->get_bytes());
            ReloadWithLevel();
        }
    }
    DebugGuiLayout::NextRow(cursor, kGap);
    return cursor;
}

void DebugLevelList::ReloadWithLevel()
{
    Ref<System::Array<Object>> objects = AllGameObjects();
    for (int32_t i = 0; objects && i < objects->Length(); ++i)
        Object::Destroy((*objects)[i]);
    QuarnEngine::SceneManagement::SceneManager::LoadScene(LevelRestarter::kFirstScene);
}
} // namespace Brenvik
