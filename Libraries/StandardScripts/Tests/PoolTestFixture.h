#pragma once
// Pool tests: the library fixture with the pooling switch on, and both pools forgotten (their roots and
// what they hold destroyed) after each test.
#include "Libraries/StandardScripts/Pooling/ObjectPoolController.h"
#include "Libraries/StandardScripts/Pooling/Poolable.h"
#include "Libraries/StandardScripts/Preferences/LibrarySettings.h"
#include "Libraries/StandardScripts/Tests/PoolTestScripts.h"
#include "Libraries/StandardScripts/Tests/StandardScriptsFixture.h"

namespace StandardScriptsTests
{
class PoolTestFixture : public StandardScriptsFixture
{
protected:
    void SetUp() override
    {
        StandardScriptsFixture::SetUp();
        Ostrevan::LibrarySettings::set_PoolingEnabled(true);
    }
    void TearDown() override
    {
        Ostrevan::ObjectPoolController::ResetForTests();
        Ostrevan::Poolable::ResetForTests();
        Ostrevan::LibrarySettings::set_PoolingEnabled(true);
        StandardScriptsFixture::TearDown();
    }

    static Ref<System::String> Text(const char* text) { return System::String::FromUtf8(text); }
    static std::string NameOf(const Ref<QuarnEngine::GameObject>& go) { return go->get_name()->ToUtf8(); }
};
} // namespace StandardScriptsTests
