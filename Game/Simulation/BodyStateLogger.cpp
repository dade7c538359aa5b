/*
 * Writes a rigid body's motion to the debug log in two ways. Start finds the stepper and the body
 * and hooks LogSpeed to the stepper's fifth phase, so speed is logged once a simulation step.
 * Update runs once a frame and writes the longer dump only on request.
 */
#include "Game/Simulation/BodyStateLogger.h"

#include "Game/Events/GameEvent.h"
#include "ScriptAPI/Core/Debug.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace Brenvik
{
namespace BodyStateLoggerCpp
{
// Every number of the logs: three decimals.
std::string Number(float value)
{
    // snprintf rounds and never writes past the buffer: 1.23456 gives "1.235", and text beyond 31
    // characters is cut.
    char text[32];
    std::snprintf(text, sizeof(text), "%.3f", value);
    return text;
}

std::string Pair(QuarnEngine::Vector2 value)
{
    // Appended piece by piece (g++ 12 at -O3 reports a false overlap in "(" + std::string).
    std::string text = "(";
    text += Number(value.x);
    text += ", ";
    text += Number(value.y);
    text += ')';
    return text;
}
} // namespace BodyStateLoggerCpp

void BodyStateLogger::Start()
{
    stepper = QuarnEngine::Object::FindObjectOfType<SimulationStepper>();
    body = GetComponent<FarseerRigidbody>();
    text = ScriptRuntime::New<TextBuilder>(kTextCapacity);
    speedLog = System::Action<>::Bind<&BodyStateLogger::LogSpeed>(this);
    stepper->afterStepPhase5 += speedLog;
}

void BodyStateLogger::OnDestroy()
{
    // Both are null if Start never ran. The kept delegate is the one that was added, so the
    // stepper no longer calls a destroyed logger.
    if (stepper && speedLog)
        stepper->afterStepPhase5 -= speedLog;
}

void BodyStateLogger::Update()
{
    DumpState();
}

void BodyStateLogger::LogSpeed()
{
    const QuarnEngine::Vector2 velocity = body->get_velocity();
    const float speed = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y);
    QuarnEngine::Debug::Log(Ref<System::Object>(System::String::FromUtf8(
        "Body step " + std::to_string(stepper->get_stepCount()) + ": speed " + BodyStateLoggerCpp::Number(speed))));
}

void BodyStateLogger::DumpState()
{
    if (!logRequested)
        return;
    // Cleared before the dump is built, so one request gives one dump.
    logRequested = false;
    using BodyStateLoggerCpp::Number;
    using BodyStateLoggerCpp::Pair;
    // Empties the builder for reuse; otherwise each dump would repeat the earlier ones.
    text->set_Length(0);
    auto line = [this](const std::string& part) { text->Append(System::String::FromUtf8(part + "\n")); };
    line("Body state of " + get_gameObject()->get_name()->ToUtf8());
    line("velocity " + Pair(body->get_velocity()) + " angular " + Number(body->get_angularVelocity()) + " deg/s");
    line("position " + Pair(body->get_position()));
    line("centre of mass world " + Pair(body->get_worldCenterOfMass()) + " local " +
         Pair(body->get_localCenterOfMass()));
    line("mass " + Number(body->get_mass()) + " rotation " + Number(body->get_rotation()));
    QuarnEngine::Debug::Log(Ref<System::Object>(text->ToString()));
}
} // namespace Brenvik
