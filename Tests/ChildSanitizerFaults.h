#pragma once
// Sanitizer faults in a test's death-test children. GoogleTest reads a death-test child's output itself
// and keeps it only to match the test's pattern, so an AddressSanitizer, UndefinedBehaviorSanitizer or
// LeakSanitizer report there passes unseen whenever the child's status is one the test accepts (any
// death; status 1, which the sanitizers end with too). The sanitizers hand each report's summary line to
// a hook a program may define (UndefinedBehaviorSanitizer each report to a hook of its own): in a process
// started from a test process (a death-test child, re-executed or only forked, and their children) the
// hooks here append the line to a file the test process names in the environment. The test process's listener reads what the file gained after each test and fails the test
// with each summary, unless the test declared the faults its death tests provoke on purpose
// (ExpectedChildSanitizerFaults).
//
// Threads: Start on the main thread before the tests run; the hook may run on any thread of a child.
#include <gtest/gtest.h>

namespace ChildSanitizerFaults
{
// In a test process (not a death-test child): names a new, empty fault file in the scratch folder
// for the children it starts. After InitGoogleTest and TestFolders::EnterTestProcessFolders.
void Start();
// The listener that fails a test whose children reported sanitizer faults while it ran. Appended after
// the result printer, so a failure it adds is printed with the test.
testing::TestEventListener* MakeListener();
} // namespace ChildSanitizerFaults

// Held by a test around death tests whose children commit a sanitizer fault on purpose (the death test's
// pattern names the report): what the children report while it lives fails no test.
class ExpectedChildSanitizerFaults
{
public:
    ExpectedChildSanitizerFaults() = default;
    ~ExpectedChildSanitizerFaults();
    ExpectedChildSanitizerFaults(const ExpectedChildSanitizerFaults&) = delete;
    ExpectedChildSanitizerFaults& operator=(const ExpectedChildSanitizerFaults&) = delete;
};
