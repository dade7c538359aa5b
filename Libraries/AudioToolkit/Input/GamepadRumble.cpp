#include "Libraries/AudioToolkit/Input/GamepadRumble.h"

namespace OstrevanAudio
{
void RecordingGamepadRumble::SetVibration(int32_t player, float leftStrength, float rightStrength)
{
    ++commands;
    if (player < 1 || player > 4)
        return;
    left[player - 1] = leftStrength;
    right[player - 1] = rightStrength;
}

float RecordingGamepadRumble::GetLeft(int32_t player) const
{
    return player >= 1 && player <= 4 ? left[player - 1] : 0.0f;
}

float RecordingGamepadRumble::GetRight(int32_t player) const
{
    return player >= 1 && player <= 4 ? right[player - 1] : 0.0f;
}
} // namespace OstrevanAudio
