#pragma once
// What the run driver's files share: texts between script strings and std::string, the first live
// object of a type in the loaded scenes, and the frame counts of touches. Main thread.
#include "ScriptAPI/Core/Object.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>
#include <string>

namespace SampleGame::RunDriverDetail
{
using ScriptRuntime::Ref;

// Frames after a drag's touch ended until its release was handled.
constexpr int32_t kReleaseFrames = 2;
// Frames a tap's finger rests on its control: 0.12 s, longer than a colour tint's 0.1 s fade, so the
// control shows its pressed tint in full before the release.
constexpr int32_t kTapHoldFrames = 6;
// Frames a tap waits for its control to be reached at its place (one shown in the frame before is not
// cast at until drawn) before it fails.
constexpr int32_t kTapWaitFrames = 2;

inline std::string TextOf(const Ref<System::String>& text)
{
    return text ? std::string(text->ToUtf8()) : std::string();
}

inline Ref<System::String> Text(const std::string& text)
{
    return System::String::FromUtf8(text);
}

template <class T> Ref<T> FindInScene()
{
    return QuarnEngine::Object::FindObjectOfType<T>();
}
} // namespace SampleGame::RunDriverDetail
