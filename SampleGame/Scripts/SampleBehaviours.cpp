#include "SampleGame/Scripts/SampleBehaviours.h"

#include "SampleGame/Scripts/EngineCalls.h"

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

std::string Utf8(const Ref<System::String>& text)
{
    return text.IsNull() ? std::string() : std::string(text->ToUtf8().c_str());
}

QuarnEngine::Vector3 Add(const QuarnEngine::Vector3& a, const QuarnEngine::Vector3& b, float scale)
{
    return QuarnEngine::Vector3{a.x + b.x * scale, a.y + b.y * scale, a.z + b.z * scale};
}
} // namespace

void Mover::Update()
{
    SCRIPT_FRAME();
    const float step = EngineCalls::DeltaTime();
    const float speed = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z);
    if (targets.IsNull() || speed <= 0.0f)
        return;
    for (int32_t i = 0; i < targets->Length(); ++i)
    {
        Ref<QuarnEngine::Component> target = (*targets)[i];
        if (!target)
            continue; // a destroyed or missing target is skipped, as script code tests for null
        EngineCalls::SetLocalPosition(target.Get(), Add(EngineCalls::GetLocalPosition(target.Get()), velocity, step));
    }
    ++m_Steps;
    m_Travelled += speed * step;
    if (range > 0.0f && m_Travelled >= range)
    {
        velocity = QuarnEngine::Vector3{-velocity.x, -velocity.y, -velocity.z};
        m_Travelled = 0.0f;
        ++m_Turns;
    }
}

Ref<System::String> Mover::RunSummary()
{
    char line[160];
    snprintf(line, sizeof(line), "mover moved %d objects in %d steps, turned %d times",
             targets.IsNull() ? 0 : static_cast<int>(targets->Length()), static_cast<int>(m_Steps),
             static_cast<int>(m_Turns));
    return Text(line);
}

void TouchReactor::Update()
{
    SCRIPT_FRAME();
    if (EngineCalls::PrimaryPressed())
    {
        ++m_Presses;
        m_LastPress = EngineCalls::PointerPosition();
    }
    if (EngineCalls::PrimaryReleased())
    {
        ++m_Releases;
        if (toggled)
        {
            EngineCalls::SetEnabled(toggled.Get(), !EngineCalls::GetEnabled(toggled.Get()));
            ++m_Toggles;
        }
    }
}

Ref<System::String> TouchReactor::RunSummary()
{
    char line[160];
    snprintf(line, sizeof(line), "touch reactor saw %d presses and %d releases (last at %.0f,%.0f), toggled %d times",
             static_cast<int>(m_Presses), static_cast<int>(m_Releases), static_cast<double>(m_LastPress.x),
             static_cast<double>(m_LastPress.y), static_cast<int>(m_Toggles));
    return Text(line);
}

void LifecycleLogger::Record(const char* callback)
{
    const std::string events = Utf8(m_Events);
    m_Events = Text(events.empty() ? std::string(callback) : events + " " + callback);
}

Ref<System::String> LifecycleLogger::RunSummary()
{
    const std::string name = label.IsNull() ? std::string("logger") : Utf8(label);
    return Text(name + " heard " + Utf8(m_Events) + " and " + std::to_string(m_Updates) + " Updates");
}
} // namespace SampleGame
