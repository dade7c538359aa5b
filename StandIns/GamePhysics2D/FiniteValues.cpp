/*
 * Checks numbers before they reach Box2D and logs each refusal through one message form.
 */
#include "StandIns/GamePhysics2D/FiniteValues.h"

#include "ScriptAPI/Core/Debug.h"

#include <cmath>
#include <string>

namespace GamePhysics
{
bool RefuseNonFinite(const char* operation, std::initializer_list<float> values)
{
    for (float value : values)
    {
        if (!std::isfinite(value))
        {
            ReportRefusal(operation, "a value is NaN or infinite");
            // Stopping at the first bad value keeps it to one error per call; an empty list
            // passes.
            return true;
        }
    }
    return false;
}

void ReportRefusal(const char* operation, const char* reason)
{
    const std::string message = std::string(operation) + " refused: " + reason;
    QuarnEngine::Debug::LogError(System::String::FromUtf8(message));
}
} // namespace GamePhysics
