#pragma once
// The timeline tests' fixture: the script runtime with the animation and director modules, the timeline
// package and the test scripts, timelines and tracks made as script code makes them, and every
// scriptable object they made destroyed after the test.
#include "Packages/Timeline/SequenceAsset.h"
#include "Packages/Timeline/TypedCreation.h"
#include "Packages/Timeline/Tests/TimelineTestScripts.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <string>
#include <vector>

namespace TimelineTests
{
using namespace QuarnEngine::Timeline;
using namespace TimelineTestScripts;
using ScriptRuntime::Ref;

class TimelineTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    TimelineTest()
        : ScriptAPIFixture({"QuarnEngine.AnimationModule.dll", "QuarnEngine.DirectorModule.dll", "Quarn.Timeline.dll",
                            "TimelineTests.dll"})
    {
    }
    // Timelines are edited outside play mode, where deleted parts go at once.
    void SetUp() override;
    void TearDown() override;

    template <class T> Ref<T> Make()
    {
        Ref<T> made =
            ScriptRuntime::Cast<T>(QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<T>()).Get());
        EXPECT_TRUE(made);
        Keep(made);
        return made;
    }
    Ref<SequenceAsset> MakeTimeline() { return Make<SequenceAsset>(); }
    // A track of the type, created by the timeline (under the parent when given), kept for the test.
    template <class T>
    Ref<T> AddTrack(const Ref<SequenceAsset>& timeline, const Ref<TrackBase>& parent = nullptr,
                    const char* name = nullptr)
    {
        Ref<T> track = CreateTrackAs<T>(*timeline, parent, name ? System::String::FromUtf8(name) : nullptr);
        Keep(track);
        return track;
    }
    // A clip holding a new test asset that reports the duration, at [start, start + length).
    Ref<TrackClip> AddClip(const Ref<TrackBase>& track, double start, double length);
    void Keep(const Ref<QuarnEngine::Object>& object);

private:
    bool m_WasPlaying = false;
    std::vector<Ref<QuarnEngine::Object>> m_Kept;
};

std::string Utf8(const Ref<System::String>& text);
} // namespace TimelineTests
