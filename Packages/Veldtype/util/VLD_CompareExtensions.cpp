/*
 * Compares colours, vectors and rotations, multiplies byte colours and cuts a character array at
 * its terminator. Colours are compared exactly, while vectors and rotations go through
 * SameTruncated, component by component. The colour products work on channels scaled to 0..1 and
 * drop the fraction on the way back to a byte.
 */
#include "Packages/Veldtype/util/VLD_CompareExtensions.h"

#include <algorithm>

namespace Veldtype
{
namespace VLD_CompareExtensionsDetail
{
bool SameTruncated(float a, float b, int32_t accuracy)
{
    const float scale = static_cast<float>(accuracy);
    // With accuracy 100, 1.231 and 1.239 both become 123 and match, while 1.239 and 1.241 do not,
    // though they are closer. Truncation goes toward zero, so -0.009 and 0.009 match as well.
    return static_cast<int64_t>(a * scale) == static_cast<int64_t>(b * scale);
}
uint8_t Product(uint8_t a, uint8_t b)
{
    // 255 leaves the other channel as it is and 0 gives 0; 128 with 128 gives 64.25, stored as 64.
    return static_cast<uint8_t>(static_cast<int32_t>(a / 255.0f * (b / 255.0f) * 255.0f));
}
uint8_t Tinted(uint8_t c, float tint)
{
    // The clamp comes before the casts so that 200 tinted by 2 stops at 255 instead of wrapping in
    // the byte.
    return static_cast<uint8_t>(static_cast<int32_t>(std::clamp(c / 255.0f * tint * 255.0f, 0.0f, 255.0f)));
}
} // namespace VLD_CompareExtensionsDetail

using namespace VLD_CompareExtensionsDetail;

ScriptRuntime::Ref<System::String> VLD_CompareExtensions::ArrayToString(ScriptRuntime::Ref<System::Array<char16_t>> chars)
{
    if (chars.IsNull())
        return System::String::Empty();
    // With no 0 unit, find returns the end and the whole array is taken.
    const char16_t* end = std::find(chars->begin(), chars->end(), u'\0');
    return ScriptRuntime::Ref<System::String>(
        ScriptRuntime::NewStringFromUtf16(chars->Data(), static_cast<int32_t>(end - chars->begin())));
}

bool VLD_CompareExtensions::Compare(QuarnEngine::Color32 a, QuarnEngine::Color32 b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool VLD_CompareExtensions::CompareRGB(QuarnEngine::Color32 a, QuarnEngine::Color32 b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

bool VLD_CompareExtensions::Compare(QuarnEngine::Color a, QuarnEngine::Color b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool VLD_CompareExtensions::CompareRGB(QuarnEngine::Color a, QuarnEngine::Color b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

bool VLD_CompareExtensions::Compare(QuarnEngine::Vector3 a, QuarnEngine::Vector3 b, int32_t accuracy)
{
    return SameTruncated(a.x, b.x, accuracy) && SameTruncated(a.y, b.y, accuracy) && SameTruncated(a.z, b.z, accuracy);
}

bool VLD_CompareExtensions::Compare(QuarnEngine::Quaternion a, QuarnEngine::Quaternion b, int32_t accuracy)
{
    // Components are compared, not rotations: a quaternion and its negation turn alike but differ
    // here.
    return SameTruncated(a.x, b.x, accuracy) && SameTruncated(a.y, b.y, accuracy) &&
           SameTruncated(a.z, b.z, accuracy) && SameTruncated(a.w, b.w, accuracy);
}

QuarnEngine::Color32 VLD_CompareExtensions::MultiplyColor32(QuarnEngine::Color32 a, QuarnEngine::Color32 b)
{
    return QuarnEngine::Color32{Product(a.r, b.r), Product(a.g, b.g), Product(a.b, b.b), Product(a.a, b.a)};
}

QuarnEngine::Color32 VLD_CompareExtensions::TintColor32(QuarnEngine::Color32 c, float tint)
{
    return QuarnEngine::Color32{Tinted(c.r, tint), Tinted(c.g, tint), Tinted(c.b, tint), Tinted(c.a, tint)};
}
} // namespace Veldtype
