// The main-thread rule of sounds, handles and channels: an operation of each class called from
// another thread reports its full signature and stops the program.
#include "Modules/Audio/Public/sound/SoundChannel.h"
#include "Modules/Audio/Public/sound/SoundManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>

namespace AudioTests
{
namespace
{
// Death tests match what the child writes to stderr; the console goes to stdout.
void SendConsoleToStderr()
{
    // Text still in the stdio buffer goes to the old stdout first; left there, it would come out
    // on stderr after the switch.
    std::fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
}

std::string Escaped(const std::string& text)
{
    // EXPECT_DEATH takes a regular expression, so brackets and stars in a signature have to be
    // matched literally: "setMute(bool)" becomes "setMute\(bool\)".
    std::string escaped;
    for (char c : text)
    {
        if (std::string("()[]{}*+?.^$|\\").find(c) != std::string::npos)
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

void OnWorker(const std::function<void()>& operation)
{
    std::thread worker(operation);
    // Joining keeps the objects the operation captured by reference alive until it ends.
    // Destroying a joinable thread would also end the program, a death without the expected
    // message.
    worker.join();
}
} // namespace

TEST(AudioMainThreadDeathTest, EachSoundClassStopsWithItsSignatureWhenCalledOffTheMainThread)
{
    // In this style the child process runs the test binary again up to the death statement,
    // instead of going on from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case
    {
        const char* signature;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"void SoundManager::Update()",
         [] {
             // The object is built on the child's main thread, so the call under test is what runs
             // off it.
             SoundManager manager;
             OnWorker([&] { manager.Update(); });
         }},
        {"SoundChannel SoundHandle::CreateChannel(bool)",
         [] {
             SoundHandle handle;
             OnWorker([&] { handle.CreateChannel(false); });
         }},
        {"void SoundHandle::Instance::UpdateLoadState()",
         [] {
             SoundHandle::Instance instance(0, nullptr);
             OnWorker([&] { instance.UpdateLoadState(); });
         }},
        {"SoundHandle::LoadState SoundHandleAPI::GetLoadState() const",
         [] {
             SoundHandle handle;
             SoundHandleAPI* api = handle.operator->();
             OnWorker([&] { api->GetLoadState(); });
         }},
        {"AudioKit::Result SoundChannelInstance::setMute(bool)",
         [] {
             SoundChannel channel = SoundChannel::Create(SoundHandle(), false);
             OnWorker([&] { channel.Get()->setMute(true); });
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.signature);
        // The statement runs in the child, so the redirected stdout does not touch the parent's
        // output.
        EXPECT_DEATH(
            {
                SendConsoleToStderr();
                c.call();
            },
            Escaped(std::string("Function ") + c.signature + " may only be called from main thread!"));
    }
}
} // namespace AudioTests
