#pragma once
// Stored clips with a runtime clip constant, for tests and fuzz seeds: until clips build their
// constant from their curves, a test describes the constant (constant-part values, humanoid entries,
// loop flag, stop time) and the writer stores it in place of the default one a clip without a
// constant writes. Test-side; main thread.
#include "Modules/Animation/Assets/AnimationClip.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace AnimationDataWriter
{
struct ClipConstantDescription
{
    std::vector<float> constantValues;                  // the constant part, one value each
    std::vector<std::pair<int32_t, int32_t>> humanoid;  // {humanoid curve index, clip value}
    float stopTime = 1;
    bool loopTime = false;
};

// The streamed bytes of clip (which must have no constant of its own) with the described constant
// and its blob size in place of the default ones.
std::vector<uint8_t> WriteClipWithConstant(AnimationClip& clip, const ClipConstantDescription& description);

// Compiles the clip's curves through the kinetra clip builder (float and reference curves bound by
// their path, attribute, class and script) over its range and sample rate, and gives the clip the
// result. False, with the clip's constant dropped, when there is nothing to build.
bool CompileClip(AnimationClip& clip);
// The clip's streamed bytes as the player reads them.
std::vector<uint8_t> WriteClip(AnimationClip& clip);
} // namespace AnimationDataWriter
