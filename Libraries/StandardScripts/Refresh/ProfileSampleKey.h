#pragma once
// The key of the refresh scheduler's sample names: the operation a callback runs and the type of its
// target. Two keys are equal when their methods are equal and their types the same; a key with a null
// field has no hash code (null-reference error). The key's own equality is the comparer's, so dictionaries
// keyed by it need no comparer object. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Ostrevan
{
struct ProfileSampleKey;

class ProfileSampleKeyComparer : public System::Object
{
    SCRIPT_CLASS(ProfileSampleKeyComparer, System::Object)

public:
    static bool Equals(ProfileSampleKey a, ProfileSampleKey b);
    static int32_t GetHashCode(ProfileSampleKey key);
};

struct ProfileSampleKey
{
    SCRIPT_STRUCT(ProfileSampleKey)
    ScriptRuntime::Ref<System::Object> Method;
    ScriptRuntime::Ref<System::Type> Type;

    bool Equals(const ProfileSampleKey& other) const { return ProfileSampleKeyComparer::Equals(*this, other); }
    int32_t GetHashCode() const { return ProfileSampleKeyComparer::GetHashCode(*this); }
};
} // namespace Ostrevan
