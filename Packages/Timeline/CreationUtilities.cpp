/*
 * Helpers used while timeline parts are made, ordered and removed. They hold no state except the
 * installed clip factory. Most refuse unusable input quietly, by returning false, null or the
 * given name, so callers have to look at the result. Name generation probes candidates against the
 * list and does not add to it, so a name is only unique until the next track is added or renamed.
 */
#include "Packages/Timeline/CreationUtilities.h"

#include "Packages/Timeline/ChildTracksAttribute.h"
#include "Packages/Timeline/SequenceAsset.h"
#include "Packages/Timeline/TrackBase.h"
#include "ScriptAPI/Animation/AnimationClip.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/ScriptableObject.h"

#include <charconv>
#include <string>

namespace QuarnEngine::Timeline
{
using ScriptRuntime::Ref;
using ScriptableList = System::Collections::Generic::List<ScriptableObject>;

namespace
{
constexpr int32_t kUniqueNameCandidates = 5000;
constexpr int32_t kHideBitsNotSaved = static_cast<int32_t>(HideFlags::DontSave);

// The text as a 32-bit integer: white space around it and a sign allowed.
bool ParseInt32(const Ref<System::String>& text, int32_t& value)
{
    // from_chars accepts neither surrounding white space nor a leading plus sign, so both are
    // removed first.
    std::string digits = text->Trim()->ToUtf8();
    if (!digits.empty() && digits.front() == '+')
        digits.erase(0, 1);
    if (digits.empty())
        return false;
    const char* end = digits.data() + digits.size();
    const std::from_chars_result parsed = std::from_chars(digits.data(), end, value);
    // The whole text must be a number that fits: "3b" stops early and a value beyond 32 bits
    // reports an error, and both are refused.
    return parsed.ec == std::errc() && parsed.ptr == end;
}
} // namespace

bool CreationUtilities::NameTaken(const Ref<ScriptableList>& tracks, const Ref<System::String>& name)
{
    if (tracks.IsNull())
        return false;
    for (const Ref<ScriptableObject>& track : *tracks)
        if (track && System::String::Equals(track->get_name().Get(), name.Get()))
            return true;
    return false;
}

// Splits a taken name into a stem and a number and tries the numbers that follow. "Shot (4)" has
// its parenthesis at index 5 and length 8, so the one character "4" is parsed, and the first
// candidate is "Shot (5)".
Ref<System::String> CreationUtilities::GenerateUniqueActorName(Ref<ScriptableList> tracks, Ref<System::String> name)
{
    if (!NameTaken(tracks, name))
        return name;
    int64_t number = 0;
    Ref<System::String> baseName = name;
    if (!name.IsNull() && name->GetLength() > 0 && name->EndsWith(u")"))
    {
        const int32_t open = name->LastIndexOf(u'(');
        int32_t parsed = 0;
        // The parenthesis must not be the first character, or the stem would be empty: a taken
        // "(3)" is kept whole and continues as "(3) (1)".
        if (open > 0 && ParseInt32(name->Substring(open + 1, name->GetLength() - open - 2), parsed))
        {
            // Widened before adding, since the parsed value can be the largest 32-bit integer.
            number = static_cast<int64_t>(parsed) + 1;
            baseName = name->Substring(0, open);
        }
    }
    if (!baseName.IsNull())
        baseName = baseName->TrimEnd(nullptr);
    // Keeps every candidate number within 32 bits, so that a generated name can be parsed again.
    if (number > INT32_MAX - kUniqueNameCandidates)
        return name;
    const std::string stem = baseName.IsNull() ? std::string() : baseName->ToUtf8();
    for (int64_t i = number; i < number + kUniqueNameCandidates; ++i)
    {
        // Numbers start at 1, so a taken "A (-3)" continues with "A (1)".
        if (i <= 0)
            continue;
        Ref<System::String> candidate = System::String::FromUtf8(stem + " (" + std::to_string(i) + ")");
        if (!NameTaken(tracks, candidate))
            return candidate;
    }
    return name;
}

// A parent without the attribute, its own or inherited, takes no children. A named child type must
// match exactly; a derived type is refused.
bool CreationUtilities::ValidateParentTrack(Ref<TrackBase> parent, Ref<System::Type> childType)
{
    if (childType.IsNull() || !ScriptRuntime::TypeOf<TrackBase>()->IsAssignableFrom(childType))
        return false;
    if (parent.IsNull())
        return true;
    Ref<ChildTracksAttribute> attribute = ScriptRuntime::As<ChildTracksAttribute>(
        System::Attribute::GetCustomAttribute(parent->GetType(), ScriptRuntime::TypeOf<ChildTracksAttribute>(), true));
    if (attribute.IsNull())
        return false;
    if (attribute->childType.IsNull())
        return true;
    if (attribute->childType.Get() != childType.Get())
        return false;
    // Counts how many sub-track levels the parent is already down. With levels at 1, a top-level
    // parent has depth 0 and accepts, while a sub-track has depth 1 and refuses.
    int32_t depth = 0;
    for (Ref<TrackBase> p = parent; p && p->get_isSubTrack(); p = ScriptRuntime::As<TrackBase>(p->get_owner()))
        ++depth;
    return depth < attribute->levels;
}

// Only adds flags. Any one of the DontSave bits on the parent gives the child all of them;
// otherwise the child is hidden in the hierarchy.
void CreationUtilities::PropagateHideFlags(Ref<QuarnEngine::Object> child, Ref<QuarnEngine::Object> parent)
{
    if (!child || !parent)
        return;
    const auto childFlags = static_cast<int32_t>(child->get_hideFlags());
    if ((static_cast<int32_t>(parent->get_hideFlags()) & kHideBitsNotSaved) != 0)
        child->set_hideFlags(static_cast<HideFlags>(childFlags | kHideBitsNotSaved));
    else
        child->set_hideFlags(static_cast<HideFlags>(childFlags | static_cast<int32_t>(HideFlags::HideInHierarchy)));
}

Ref<AnimationClip> CreationUtilities::CreateAnimationClipForTrack(Ref<System::String> name, Ref<TrackBase> track,
                                                                  bool isLegacy)
{
    // Without a track the clip gets no hide flags and the default frame rate, which also applies
    // when the track has no timeline.
    Ref<SequenceAsset> asset = track ? TrackBase::GetSequence(track) : Ref<SequenceAsset>();
    const int32_t flags =
        track ? (static_cast<int32_t>(track->get_hideFlags()) & ~static_cast<int32_t>(HideFlags::HideInHierarchy)) : 0;
    if (s_AnimationClipFactory.IsNull())
        return nullptr;
    Ref<AnimationClip> clip = s_AnimationClipFactory->Invoke();
    if (!clip)
        return nullptr;
    clip->set_legacy(isLegacy);
    clip->set_name(name);
    clip->set_frameRate(asset ? asset->get_editorOptions()->get_frameRate() : SequenceEditorOptions::kDefaultFrameRate);
    clip->set_hideFlags(static_cast<HideFlags>(flags));
    return clip;
}

bool CreationUtilities::MoveLastBefore(Ref<ScriptableList> list, Ref<ScriptableObject> target)
{
    if (list.IsNull() || list->Count() < 2 || target.IsNull())
        return false;
    const int32_t last = list->Count() - 1;
    Ref<ScriptableObject> moved = (*list)[last];
    if (moved.Get() == target.Get())
        return false;
    for (int32_t i = 0; i < last; ++i)
    {
        if ((*list)[i].Get() != target.Get())
            continue;
        // Shifts from the end downwards so that no entry is overwritten before it is copied.
        // Moving D before B in A, B, C, D gives A, B, C, C, then A, B, B, C, and finally A, D, B,
        // C.
        for (int32_t j = last; j > i; --j)
            list->Set(j, (*list)[j - 1]);
        list->Set(i, moved);
        return true;
    }
    return false;
}

void CreationUtilities::DestroySubAsset(Ref<QuarnEngine::Object> asset)
{
    if (!asset)
        return;
    // Destroy refuses outside play mode, where sub-assets are still edited: those go at once.
    if (Application::get_isPlaying())
        QuarnEngine::Object::Destroy(asset);
    else
        QuarnEngine::Object::DestroyImmediate(asset, true);
}
} // namespace QuarnEngine::Timeline
