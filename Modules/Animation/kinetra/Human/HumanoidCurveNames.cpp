/*
 * Builds the humanoid curve names in index order plus a second table of their hashes sorted for
 * searching, then answers lookups from index to name and from hash to index.
 * InitializeHumanoidCurveNames must run first: it fills the names, hashes each one together with
 * its position, and then sorts the hash entries. Until it has run, both curve lookups report
 * nothing found. After CleanupHumanoidCurveNames the name lookup returns null again, while the
 * hash lookup keeps working from its static array.
 */
#include "Modules/Animation/kinetra/Human/HumanoidCurveNames.h"

#include "Modules/Animation/kinetra/Hash.h"
#include "Modules/Animation/kinetra/Human/Hand.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>

namespace kinetra
{
namespace HumanoidCurveNamesDetail
{
// Position is the bone index: kGoalBones and kTranslationDoFBones below refer to entries by
// number, so inserting or moving a name here would silently change which curves they name.
constexpr const char* kBoneNames[kHumanBoneCount] = {
    "Hips",         "LeftUpperLeg",  "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg",
    "LeftFoot",     "RightFoot",     "Spine",         "Chest",        "UpperChest",
    "Neck",         "Head",          "LeftShoulder",  "RightShoulder", "LeftUpperArm",
    "RightUpperArm", "LeftLowerArm", "RightLowerArm", "LeftHand",     "RightHand",
    "LeftToes",     "RightToes",     "LeftEye",       "RightEye",     "Jaw",
};

// These strings go unchanged into the curve table, so entry 0 becomes curve 42 and entry 54
// becomes curve 96. Changing a spelling changes its hash, and a lookup by the old name's hash then
// no longer finds the curve.
constexpr const char* kMuscleNames[kBodyMuscleCount] = {
    "Spine Front-Back",
    "Spine Left-Right",
    "Spine Twist Left-Right",
    "Chest Front-Back",
    "Chest Left-Right",
    "Chest Twist Left-Right",
    "UpperChest Front-Back",
    "UpperChest Left-Right",
    "UpperChest Twist Left-Right",
    "Neck Nod Down-Up",
    "Neck Tilt Left-Right",
    "Neck Turn Left-Right",
    "Head Nod Down-Up",
    "Head Tilt Left-Right",
    "Head Turn Left-Right",
    "Left Eye Down-Up",
    "Left Eye In-Out",
    "Right Eye Down-Up",
    "Right Eye In-Out",
    "Jaw Close",
    "Jaw Left-Right",
    "Left Upper Leg Front-Back",
    "Left Upper Leg In-Out",
    "Left Upper Leg Twist In-Out",
    "Left Lower Leg Stretch",
    "Left Lower Leg Twist In-Out",
    "Left Foot Up-Down",
    "Left Foot Twist In-Out",
    "Left Toes Up-Down",
    "Right Upper Leg Front-Back",
    "Right Upper Leg In-Out",
    "Right Upper Leg Twist In-Out",
    "Right Lower Leg Stretch",
    "Right Lower Leg Twist In-Out",
    "Right Foot Up-Down",
    "Right Foot Twist In-Out",
    "Right Toes Up-Down",
    "Left Shoulder Down-Up",
    "Left Shoulder Front-Back",
    "Left Arm Down-Up",
    "Left Arm Front-Back",
    "Left Arm Twist In-Out",
    "Left Forearm Stretch",
    "Left Forearm Twist In-Out",
    "Left Hand Down-Up",
    "Left Hand In-Out",
    "Right Shoulder Down-Up",
    "Right Shoulder Front-Back",
    "Right Arm Down-Up",
    "Right Arm Front-Back",
    "Right Arm Twist In-Out",
    "Right Forearm Stretch",
    "Right Forearm Twist In-Out",
    "Right Hand Down-Up",
    "Right Hand In-Out",
};

// Goals by their bone: LeftFoot, RightFoot, LeftHand, RightHand.
constexpr uint32_t kGoalBones[4] = {5, 6, 18, 19};

// The bones with translation degrees of freedom, by their index in that list.
constexpr uint32_t kTranslationDoFBones[kTranslationDoFCount] = {7,  8,  9,  10, 11, 1,  3,  5,  20, 2, 4,
                                                                  6,  21, 12, 14, 16, 18, 13, 15, 17, 19};

struct HashIndex
{
    int32_t index;
    uint32_t hash;
};

dynamic_array<core::string>* s_Names = nullptr;
HashIndex s_HashIndex[kHumanoidCurveCount];
bool s_HashIndexBuilt = false;

// Appends the stem with each suffix in the given order, so the stem LeftFootT with the three axis
// suffixes takes three consecutive indices: LeftFootT.x, LeftFootT.y, LeftFootT.z.
void AddComponents(dynamic_array<core::string>& names, const core::string& stem, const char* const* suffixes,
                   uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        core::string name(stem);
        name += suffixes[i];
        names.push_back(name);
    }
}
} // namespace HumanoidCurveNamesDetail

const char* GetHumanBoneName(uint32_t bone)
{
    return HumanoidCurveNamesDetail::kBoneNames[bone];
}

const char* GetMuscleName(uint32_t muscle)
{
    return HumanoidCurveNamesDetail::kMuscleNames[muscle];
}

void InitializeHumanoidCurveNames()
{
    using namespace HumanoidCurveNamesDetail;
    if (s_Names != nullptr)
        return;
    static const char* const kXYZ[3] = {".x", ".y", ".z"};
    static const char* const kXYZW[4] = {".x", ".y", ".z", ".w"};
    s_Names = new dynamic_array<core::string>(kMemAnimation);
    dynamic_array<core::string>& names = *s_Names;
    names.reserve(kHumanoidCurveCount);
    // The order of the blocks from here on defines the indices. Each transform takes 3 + 4 = 7
    // names, so MotionT.x is 0, MotionQ.x is 3, RootT.x is 7 and the goals start at 14.
    for (const char* transform : {"Motion", "Root"})
    {
        AddComponents(names, core::string(transform) + "T", kXYZ, 3);
        AddComponents(names, core::string(transform) + "Q", kXYZW, 4);
    }
    for (uint32_t bone : kGoalBones)
    {
        AddComponents(names, core::string(kBoneNames[bone]) + "T", kXYZ, 3);
        AddComponents(names, core::string(kBoneNames[bone]) + "Q", kXYZW, 4);
    }
    for (const char* muscle : kMuscleNames)
        names.push_back(core::string(muscle));
    for (const char* hand : {"LeftHand.", "RightHand."})
    {
        for (uint32_t finger = 0; finger < kFingerCount; ++finger)
        {
            for (uint32_t muscle = 0; muscle < kFingerMuscleCount; ++muscle)
            {
                core::string name(hand);
                name += GetFingerName(finger);
                name += ".";
                name += GetFingerMuscleName(muscle);
                names.push_back(name);
            }
        }
    }
    // Three names per bone from 137 on: Spine, first in the list, takes 137 to 139 and Chest 140
    // to 142.
    for (uint32_t bone : kTranslationDoFBones)
        AddComponents(names, core::string(kBoneNames[bone]) + "TDOF", kXYZ, 3);
    QUARN_ASSERT(names.size() == kHumanoidCurveCount);

    for (uint32_t i = 0; i < kHumanoidCurveCount; ++i)
        s_HashIndex[i] = {static_cast<int32_t>(i), NameHash(names[i].c_str(), names[i].size())};
    std::sort(std::begin(s_HashIndex), std::end(s_HashIndex),
              [](const HashIndex& a, const HashIndex& b) { return a.hash < b.hash; });
    s_HashIndexBuilt = true;
}

void CleanupHumanoidCurveNames()
{
    using namespace HumanoidCurveNamesDetail;
    // Pointers handed out by GetHumanoidCurveName point into this array and dangle from here on.
    // Resetting to null lets a later InitializeHumanoidCurveNames build the names anew.
    delete s_Names;
    s_Names = nullptr;
}

const core::string* GetHumanoidCurveName(uint32_t index)
{
    using namespace HumanoidCurveNamesDetail;
    if (s_Names == nullptr || index >= s_Names->size())
        return nullptr;
    return &(*s_Names)[index];
}

int32_t GetHumanoidCurveIndex(uint32_t hash)
{
    using namespace HumanoidCurveNamesDetail;
    // Before the build the static table is all zeros, so without this test a hash of 0 would match
    // and return index 0.
    if (!s_HashIndexBuilt)
        return -1;
    // The hashes are sorted and distinct: a search by halving finds the one entry.
    const HashIndex* found = std::lower_bound(std::begin(s_HashIndex), std::end(s_HashIndex), hash,
                                              [](const HashIndex& entry, uint32_t value) { return entry.hash < value; });
    // lower_bound gives the first entry not below the hash, which may be the end or a larger hash,
    // so both cases are ruled out before the index is used.
    return found != std::end(s_HashIndex) && found->hash == hash ? found->index : -1;
}
} // namespace kinetra
