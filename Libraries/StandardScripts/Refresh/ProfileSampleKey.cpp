/*
 * Compares and hashes sample keys so that a dictionary keeps one entry per method and target type.
 */
#include "Libraries/StandardScripts/Refresh/ProfileSampleKey.h"

namespace Ostrevan
{
bool ProfileSampleKeyComparer::Equals(ProfileSampleKey a, ProfileSampleKey b)
{
    // Identity also covers two null methods; Equals then matches separate objects that describe
    // the same method.
    bool sameMethod = a.Method.GetObject() == b.Method.GetObject() ||
                      (!a.Method.IsNull() && !b.Method.IsNull() && a.Method->Equals(b.Method.Get()));
    return sameMethod && a.Type.GetObject() == b.Type.GetObject();
}

int32_t ProfileSampleKeyComparer::GetHashCode(ProfileSampleKey key)
{
    if (key.Method.IsNull() || key.Type.IsNull())
        ScriptRuntime::ThrowNullReference("A sample key needs a method and a type.");
    return key.Method->GetHashCode() ^ key.Type->GetHashCode();
}
} // namespace Ostrevan
