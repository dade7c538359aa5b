#pragma once
// What the JSON reader and writer agree on about the shapes of engine values: member names that are
// built from indices, and the engine-object reference as both sides hand it over.
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferFlags.h"

#include <cstdint>
#include <cstdio>

// An engine-object reference: {"m_FileID", "m_PathID"}, the file ID being the instance ID itself unless
// references are file-relative (kTransferFileRelativeReferences).
struct JSONObjectReference
{
    int32_t instanceID = 0;
};

namespace JSONValueShapes
{
constexpr int kMatrixElements = 16;
constexpr int kSphericalHarmonicsCoefficients = 27;
constexpr int kGradientKeys = 8;
constexpr FieldMetaFlags kColorMetaFlags = kMetaHidden;
constexpr FieldMetaFlags kReferenceMetaFlags = kMetaReferenceField | kMetaHidden;
constexpr FieldMetaFlags kBitsMetaFlags = kMetaBitFieldBits | kMetaHidden;
// The data versions of rectangles, layer masks, curves and gradients, and of keyframes.
constexpr int32_t kCurrentVersion = 2;
constexpr int32_t kKeyframeVersion = 3;
// "eRC" for row R and column C, row by row.
inline constexpr const char* kMatrixNames[kMatrixElements] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                                              "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
// One-digit indices padded with a blank.
inline constexpr const char* kSphericalHarmonicsNames[kSphericalHarmonicsCoefficients] = {
    "sh[ 0]", "sh[ 1]", "sh[ 2]", "sh[ 3]", "sh[ 4]", "sh[ 5]", "sh[ 6]", "sh[ 7]", "sh[ 8]",
    "sh[ 9]", "sh[10]", "sh[11]", "sh[12]", "sh[13]", "sh[14]", "sh[15]", "sh[16]", "sh[17]",
    "sh[18]", "sh[19]", "sh[20]", "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"};

// "name0" ... "name7".
inline const char* IndexedName(char (&buffer)[16], const char* name, int32_t index)
{
    snprintf(buffer, sizeof(buffer), "%s%d", name, static_cast<int>(index));
    return buffer;
}
} // namespace JSONValueShapes
