// The contact reports' processing pass spread over job workers with "useMultithreading": each callback
// once, triggers before collisions within each range of records, ranges in order, the same order on
// every run; without it every trigger callback first. Also run under ThreadSanitizer.
#include "Modules/Physics2D/PhysicsContacts2D.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Modules/Physics2D/Tests/Physics2DTestSupport.h"
#include "Modules/Physics2D/Tests/TestCollider2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Jobs/BlockRange.h"
#include "Runtime/Jobs/JobSystem.h"

#include <string>
#include <vector>

namespace Physics2DTests
{
namespace PhysicsContacts2DJobTestsCpp
{
constexpr int kPairsOfEachKind = 150;

std::string NameOf(const Collider2D* collider)
{
    return collider->GetGameObject().GetName();
}

// The lines one record's message sends, as the recorder writes them: A's game object first, then B's.
void AppendLines(const ContactPairRecord2D& record, std::vector<std::string>& lines)
{
    const char* message = record.trigger ? "OnTriggerStay2D" : "OnCollisionStay2D";
    const std::string a = NameOf(record.colliderA);
    const std::string b = NameOf(record.colliderB);
    lines.push_back(a + " " + message + " " + b);
    lines.push_back(b + " " + message + " " + a);
}
} // namespace PhysicsContacts2DJobTestsCpp
using namespace PhysicsContacts2DJobTestsCpp;

class PhysicsContacts2DJobs : public PhysicsWorldTest
{
protected:
    // Pairs of a box on a dynamic body resting against a static box, half of them solid and half of
    // them triggers, without gravity; a few steps so that every pair stays. Returns the callbacks of the
    // last step.
    std::vector<std::string> Run(bool multithreading)
    {
        m_Settings->SetGravity(Vector2f(0.0f, 0.0f));
        m_Settings->GetJobOptionsForEditing().useMultithreading = multithreading;
        for (int i = 0; i < kPairsOfEachKind; ++i)
        {
            for (bool trigger : {false, true})
            {
                const float x = 3.0f * float(i);
                const float y = trigger ? 10.0f : 0.0f;
                const std::string suffix = std::to_string(i) + (trigger ? "t" : "c");
                MakeDynamicBox(("box" + suffix).c_str(), x, y);
                MakeColliderObject(("wall" + suffix).c_str(), x + 0.99f, y, TestBox{}, trigger);
            }
        }
        Simulate(2);
        ContactRecorder2D::s_Events.clear();
        Simulate(1);
        return ContactRecorder2D::Lines();
    }
    // The order the records stand in now, cut into the ranges a pass over them uses.
    std::vector<std::string> Expected(bool multithreading) const
    {
        const PhysicsContacts2D& contacts = *DefaultScene().GetContacts();
        BlockRange ranges[kMaxBlockRanges];
        size_t count = 1;
        if (multithreading)
            count =
                SplitIntoBlockRangesForWorkers(ranges, contacts.GetRecordCount(), PhysicsContacts2D::kRecordsPerJob);
        else
            ranges[0] = BlockRange{0, contacts.GetRecordCount(), 1};
        std::vector<std::string> lines;
        for (size_t r = 0; r < count; ++r)
            for (bool trigger : {true, false})
                for (size_t i = ranges[r].m_StartIndex; i < ranges[r].m_StartIndex + ranges[r].m_RangeSize; ++i)
                    if (contacts.GetRecord(i).trigger == trigger)
                        AppendLines(contacts.GetRecord(i), lines);
        return lines;
    }
};

TEST_F(PhysicsContacts2DJobs, CallbacksComeOnceInRangeOrderOverJobWorkersAndTriggersFirstWithoutThem)
{
    struct Case
    {
        const char* name;
        int workers; // 0: no job queue
        bool multithreading;
    };
    const Case cases[] = {
        {"no multithreading", 3, false},
        {"multithreading, three workers", 3, true},
        {"multithreading, seven workers", 7, true},
        {"multithreading, no job queue", 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.workers > 0)
            CreateJobQueue("Job", "Worker", c.workers);
        const std::vector<std::string> first = Run(c.multithreading);
        ASSERT_EQ(DefaultScene().GetContacts()->GetRecordCount(), size_t(2 * kPairsOfEachKind));
        EXPECT_EQ(first.size(), size_t(4 * kPairsOfEachKind)) << "each callback once";
        EXPECT_EQ(first, Expected(c.multithreading));
        if (!c.multithreading)
        {
            // Every trigger callback before every collision callback.
            const size_t half = 2 * kPairsOfEachKind;
            for (size_t i = 0; i < first.size(); ++i)
                EXPECT_EQ(first[i].find("Trigger") != std::string::npos, i < half) << first[i];
        }
        DestroyMadeObjects();
        const std::vector<std::string> second = Run(c.multithreading);
        EXPECT_EQ(second.size(), first.size());
        // The names are the same, so the same order reads as equal lines.
        EXPECT_EQ(second, first) << "the same order on a second run";
        DestroyMadeObjects();
        if (c.workers > 0)
            DestroyJobQueue();
    }
}
} // namespace Physics2DTests
