/*
 * Holds the per-frame work of the sample's behaviours and the summary lines they give at the end
 * of a run. The Update methods only change objects and raise counters; the RunSummary methods turn
 * those counters into text and change nothing, so they can be asked at any time. Small helpers
 * convert between script strings and std::string and put nouns in the plural.
 */
#include "SampleGame/Scripts/SampleBehaviours.h"

#include "SampleGame/Scripts/EngineCalls.h"
#include "ScriptAPI/Input.h"
#include "ScriptAPI/Touch.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace SampleGame
{
namespace
{
Ref<System::String> Text(const std::string& text)
{
    return System::String::FromUtf8(text.c_str());
}

// "1 frame", "2 frames", "3 touches".
std::string Count(int32_t count, const char* noun)
{
    std::string text = std::to_string(count) + " " + noun;
    // Zero takes the plural too: "0 frames". A noun ending in h gets "es", so "touch" gives
    // "touches".
    if (count != 1)
        text += text.back() == 'h' ? "es" : "s";
    return text;
}

std::string Utf8(const Ref<System::String>& text)
{
    return text.IsNull() ? std::string() : std::string(text->ToUtf8().c_str());
}

} // namespace

void Mover::Update()
{
    SCRIPT_FRAME();
    const float step = EngineCalls::DeltaTime();
    const float speed = velocity.get_magnitude();
    // A frame without targets or speed is not counted in m_Steps.
    if (targets.IsNull() || speed <= 0.0f)
        return;
    for (int32_t i = 0; i < targets->Length(); ++i)
    {
        Ref<QuarnEngine::Transform> target = (*targets)[i];
        if (!target)
            continue; // a destroyed or missing target is skipped, as script code tests for null
        target->set_localPosition(target->get_localPosition() + velocity * step);
    }
    ++m_Steps;
    m_Travelled += speed * step;
    // The overshoot is dropped, not carried over: with range 1 and 0.4 units a frame, the turn
    // comes at 1.2, and the way back is 1.2 as well.
    if (range > 0.0f && m_Travelled >= range)
    {
        velocity = -velocity;
        m_Travelled = 0.0f;
        ++m_Turns;
    }
}

Ref<System::String> Mover::RunSummary()
{
    // This is the array's length, so null entries that Update skips are counted too.
    const int32_t count = targets.IsNull() ? 0 : targets->Length();
    return Text("mover slid " + Count(count, "object") + " for " + Count(m_Steps, "frame") + ", turning back " +
                Count(m_Turns, "time"));
}

void TouchReactor::Update()
{
    SCRIPT_FRAME();
    using QuarnEngine::Input;
    using QuarnEngine::TouchPhase;
    for (int32_t i = 0; i < Input::get_touchCount(); ++i)
    {
        const QuarnEngine::Touch touch = Input::GetTouch(i);
        if (touch.get_phase() == TouchPhase::Began)
        {
            ++m_Presses;
            m_LastPress = touch.get_position();
        }
        else if (touch.get_phase() == TouchPhase::Ended)
        {
            ++m_Releases;
            // Without a behaviour to switch, the release still counts but m_Toggles stays as it
            // is.
            if (toggled)
            {
                EngineCalls::SetEnabled(toggled.Get(), !EngineCalls::GetEnabled(toggled.Get()));
                ++m_Toggles;
            }
        }
    }
}

Ref<System::String> TouchReactor::RunSummary()
{
    char at[64];
    snprintf(at, sizeof(at), "%.0f,%.0f", static_cast<double>(m_LastPress.x), static_cast<double>(m_LastPress.y));
    return Text("touch reactor saw " + Count(m_Presses, "touch") + " begin and " + std::to_string(m_Releases) +
                " end (the last began at " + at + "), switched the mover " + Count(m_Toggles, "time"));
}

void LifecycleLogger::Record(const char* callback)
{
    const std::string events = Utf8(m_Events);
    // The first callback stands alone, so the list never starts with a blank.
    m_Events = Text(events.empty() ? std::string(callback) : events + " " + callback);
}

Ref<System::String> LifecycleLogger::RunSummary()
{
    const std::string name = label.IsNull() ? std::string("logger") : Utf8(label);
    return Text(name + " heard " + Utf8(m_Events) + " and " + std::to_string(m_Updates) + " Updates");
}
} // namespace SampleGame
