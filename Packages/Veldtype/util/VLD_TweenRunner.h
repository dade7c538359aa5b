#pragma once
// VLD_TweenRunner<T>: runs one tween record at a time as a coroutine on a host behaviour, through the UI
// package's tween driver (the same steps: a record without target ends at once, duration 0 applies the
// end value at the first step, a new tween stops the running one, an inactive host gets the end value at
// once). The tween records are the UI package's colour and float tweens, whose fields, modes and value
// steps are the package's. Main thread.
#include "ScriptAPI/UI/TweenDriver.h"

namespace Veldtype
{
using ColorTween = QuarnEngine::UI::ColorTween;
using FloatTween = QuarnEngine::UI::FloatTween;
// All = 0, ColorOnly (RGB) = 1: alpha stays at the start; AlphaOnly (Alpha) = 2: the channels stay.
using VLD_ColorTweenMode = QuarnEngine::UI::ColorTweenMode;

template <class T> class VLD_TweenRunner
{
public:
    void Init(ScriptRuntime::Ref<QuarnEngine::MonoBehaviour> coroutineContainer) { m_driver.Bind(coroutineContainer); }
    void StartTween(T info) { m_driver.PlayTween(info); }
    void StopTween() { m_driver.CancelTween(); }
    const ScriptRuntime::Ref<System::Collections::IEnumerator>& GetTween() const { return m_driver.GetRunning(); }

private:
    QuarnEngine::UI::TweenDriver<T> m_driver;
};
} // namespace Veldtype
