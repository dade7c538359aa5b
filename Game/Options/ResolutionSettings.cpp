/*
 * Builds the list of offered resolutions once, on first use, and keeps it in resolutions.
 * BuildResolutions gathers, unifies, filters and sorts the candidates from the values passed in;
 * EnsureResolutions feeds it the live screen state. GetResolutions hands out copies of the result,
 * and ApplyBestResolution relies on its order and on it having at least one entry.
 */
#include "Game/Options/ResolutionSettings.h"

#include "Game/Options/ResolutionOptionsDetail.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "Libraries/StandardScripts/Utilities/PlatformUtility.h"
#include "ScriptAPI/Core/Debug.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Brenvik
{
using QuarnEngine::FullScreenMode;
using QuarnEngine::Resolution;
using QuarnEngine::Screen;

void ResolutionSettings::Ctor()
{
    Ostrevan::ExtendedBehaviour::Ctor();
}

bool ResolutionSettings::Same(const Resolution& a, const Resolution& b)
{
    // The rate counts too, so one size at two rates makes two entries.
    return a.m_Width == b.m_Width && a.m_Height == b.m_Height && a.m_RefreshRate == b.m_RefreshRate;
}

Ref<System::String> ResolutionSettings::ResolutionText(Resolution resolution)
{
    return System::String::FromUtf8(std::to_string(resolution.m_Width) + " x " + std::to_string(resolution.m_Height) +
                                    " @ " + std::to_string(resolution.m_RefreshRate) + "Hz");
}

Ref<System::Object> ResolutionSettings::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> ResolutionSettings::InitializeSteps()
{
    co_yield Ostrevan::ExtendedBehaviour::OnInitialize();
    if (applyOnStart && Ostrevan::PlatformUtility::IsStandaloneBuild())
        ApplyBestResolution();
}

Ref<ResolutionList> ResolutionSettings::BuildResolutions(Ref<System::Array<Resolution>> engineList, Resolution current,
                                                         FullScreenMode mode, bool debugBuild)
{
    std::vector<Resolution> all;
    // A null engine list is treated as an empty one.
    for (int32_t i = 0; engineList && i < engineList->Length(); ++i)
        all.push_back((*engineList)[i]);
    if (debugBuild && addWideTestResolutions)
    {
        all.push_back(Resolution{2560, 1080, 59});
        all.push_back(Resolution{3440, 1440, 59});
    }
    // Added before the filters, so the current resolution can be dropped like the others.
    all.push_back(current);
    // Rates are unified before duplicates are removed: in a window at 60 Hz, 1920x1080 at 144 and
    // at 60 become equal and leave a single entry.
    if (mode != FullScreenMode::ExclusiveFullScreen)
        for (Resolution& entry : all)
            entry.m_RefreshRate = current.m_RefreshRate;
    std::vector<Resolution> kept;
    for (const Resolution& entry : all)
    {
        if (std::any_of(kept.begin(), kept.end(), [&](const Resolution& k) { return Same(k, entry); }))
            continue;
        kept.push_back(entry);
    }
    std::erase_if(kept,
                  [&](const Resolution& r)
                  {
                      // The height test also keeps the division below from a zero divisor when
                      // minHeight is set to zero or less.
                      if (r.m_Width < minWidth || r.m_Height < minHeight || r.m_Height <= 0)
                          return true;
                      const float aspect = static_cast<float>(r.m_Width) / static_cast<float>(r.m_Height);
                      // With the default limits 1280x1024 (1.25) is dropped, while 1024x768
                      // (1.333) and 3440x1440 (2.3889) stay.
                      return aspect < minAspect - kAspectTolerance || aspect > maxAspect + kAspectTolerance;
                  });
    // Width decides first, then height, then rate, each downwards. ApplyBestResolution takes the
    // first entry that fits, so it depends on this order.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Resolution& a, const Resolution& b)
                     {
                         if (a.m_Width != b.m_Width)
                             return a.m_Width > b.m_Width;
                         if (a.m_Height != b.m_Height)
                             return a.m_Height > b.m_Height;
                         return a.m_RefreshRate > b.m_RefreshRate;
                     });
    // Keeps the list from being empty, which the last-entry fallback in ApplyBestResolution needs.
    if (kept.empty())
        kept.push_back(current);
    Ref<ResolutionList> list = ScriptRuntime::New<ResolutionList>();
    for (const Resolution& entry : kept)
        list->Add(entry);
    return list;
}

void ResolutionSettings::EnsureResolutions()
{
    if (!resolutions)
        resolutions = BuildResolutions(Screen::get_resolutions(), Screen::get_currentResolution(),
                                       Screen::get_fullScreenMode(), QuarnEngine::Debug::get_isDebugBuild());
}

Ref<ResolutionList> ResolutionSettings::GetResolutions()
{
    EnsureResolutions();
    // Callers get their own list, so changing it leaves the kept one as it was.
    Ref<ResolutionList> copy = ScriptRuntime::New<ResolutionList>();
    for (int32_t i = 0; i < resolutions->Count(); ++i)
        copy->Add((*resolutions)[i]);
    return copy;
}

void ResolutionSettings::ApplyBestResolution()
{
    EnsureResolutions();
    const int32_t width = Screen::get_width();
    const int32_t height = Screen::get_height();
    // A listed size is left alone whatever its refresh rate.
    for (int32_t i = 0; i < resolutions->Count(); ++i)
        if ((*resolutions)[i].m_Width == width && (*resolutions)[i].m_Height == height)
            return;
    // The first entry that fits in both directions wins. On a 1600x900 screen with 1920x1080,
    // 1440x900 and 1280x720 listed, that is 1440x900.
    Resolution best{};
    for (int32_t i = 0; i < resolutions->Count(); ++i)
        if ((*resolutions)[i].m_Width <= width && (*resolutions)[i].m_Height <= height)
        {
            best = (*resolutions)[i];
            break;
        }
    // Still zeroed when nothing fits; the last entry, with the smallest width, is taken then.
    if (best.m_Width == 0 || best.m_Height == 0)
        best = (*resolutions)[resolutions->Count() - 1];
    QuarnEngine::Debug::Log(Ref<System::Object>(System::String::Concat(SCRIPT_STR(kLogPrefix).Get(), ResolutionText(best).Get())));
    ResolutionOptionsDetail::SetScreen(best);
}
} // namespace Brenvik
