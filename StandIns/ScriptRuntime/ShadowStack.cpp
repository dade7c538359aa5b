/*
 * Pushes and pops frame records in the calling thread's ThreadState and turns them into stack
 * trace text. Each ScriptFrame keeps the depth it was pushed at, and its destructor cuts the stack
 * back to that depth. frameDepth counts all pushed frames, but only the first kMaxRecordedFrames
 * get a slot; publishedDepth is the atomic count of filled slots. CaptureStackTrace walks the
 * slots downwards and formats each by its kind.
 */
#include "StandIns/ScriptRuntime/ShadowStack.h"

#include "StandIns/ScriptRuntime/Class.h"
#include "StandIns/ScriptRuntime/Method.h"
#include "StandIns/ScriptRuntime/String.h"
#include "StandIns/ScriptRuntime/ThreadState.h"
#include "StandIns/ScriptRuntime/Type.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace ScriptRuntime
{
namespace ShadowStackCpp
{
// Returns the depth before the push, which is also the frame's slot index. Past the recorded limit
// only the count rises, so pushes and pops still match.
int32_t Push(FrameRecord::Kind kind, const void* data, System::Object* target = nullptr)
{
    ThreadState* state = GetThreadState();
    if (state == nullptr)
        return 0;
    int32_t depth = state->frameDepth;
    if (depth < ThreadState::kMaxRecordedFrames)
    {
        state->frames[depth] = FrameRecord{kind, data};
        state->frameTargets[depth].store(target, std::memory_order_relaxed);
        // Stored last and with release order: a thread that reads this depth with acquire order
        // also sees the slot and target written above.
        state->publishedDepth.store(depth + 1, std::memory_order_release);
    }
    state->frameDepth = depth + 1;
    return depth;
}

void AppendMethod(std::string& out, const Method* method)
{
    out += method->GetClass()->GetFullName();
    out += ':';
    out += method->GetName();
    out += '(';
    for (int32_t i = 0; i < method->GetParamCount(); ++i)
    {
        if (i > 0)
            out += ", ";
        Type* type = method->GetParamType(i);
        out += type ? type->GetClass()->GetName() : "?";
    }
    out += ')';
}

// "Ref<System::Collections::IEnumerator> Game::Blinker::Blink(float)" -> "Game.Blinker:Blink(float)".
void AppendSignature(std::string& out, std::string_view signature)
{
    // Looks for the parenthesis that opens the parameter list; one inside template arguments does
    // not count.
    size_t open = std::string_view::npos;
    int angle = 0;
    for (size_t i = 0; i < signature.size(); ++i)
    {
        char c = signature[i];
        if (c == '<')
            ++angle;
        else if (c == '>')
            --angle;
        else if (c == '(' && angle == 0)
        {
            open = i;
            break;
        }
    }
    if (open == std::string_view::npos)
    {
        out.append(signature);
        return;
    }
    size_t nameStart = 0;
    angle = 0;
    // Walks back to the space that ends the return type, passing over spaces inside template
    // arguments. In "void Game::Mover::Update()" open is 24 and nameStart becomes 5; without a
    // return type, as for a constructor, it stays 0.
    for (size_t i = open; i-- > 0;)
    {
        char c = signature[i];
        if (c == '>')
            ++angle;
        else if (c == '<')
            --angle;
        else if (c == ' ' && angle == 0)
        {
            nameStart = i + 1;
            break;
        }
    }
    std::string_view qualified = signature.substr(nameStart, open - nameStart);
    // The text is cut after the first closing parenthesis, which drops a trailing "const".
    size_t close = signature.find(')', open);
    std::string_view parameters =
        signature.substr(open, close == std::string_view::npos ? std::string_view::npos : close - open + 1);
    size_t lastSeparator = qualified.rfind("::");
    std::string_view owner =
        lastSeparator == std::string_view::npos ? std::string_view() : qualified.substr(0, lastSeparator);
    std::string_view method = lastSeparator == std::string_view::npos ? qualified : qualified.substr(lastSeparator + 2);
    for (size_t i = 0; i < owner.size(); ++i)
    {
        if (owner.compare(i, 2, "::") == 0)
        {
            out += '.';
            ++i;
        }
        else
            out += owner[i];
    }
    if (!owner.empty())
        out += ':';
    out.append(method);
    out.append(parameters);
}
} // namespace ShadowStackCpp

ScriptFrame::ScriptFrame(const Method* method) : m_Depth(ShadowStackCpp::Push(FrameRecord::kMethod, method)) {}

ScriptFrame::ScriptFrame(const Method* method, System::Object* target)
    : m_Depth(ShadowStackCpp::Push(FrameRecord::kMethod, method, target))
{
}

// The same limit as in Push, which stores a target only below it; the two must stay in step.
bool ScriptFrame::RecordsTarget() const
{
    return m_Depth < ThreadState::kMaxRecordedFrames;
}

ScriptFrame::ScriptFrame(const char* functionSignature)
    : m_Depth(ShadowStackCpp::Push(FrameRecord::kSignature, functionSignature))
{
}

ScriptFrame::~ScriptFrame()
{
    ThreadState* state = GetThreadState();
    // A frame below may have popped this one already: after frame 2 cuts the depth from 5 to 2,
    // the destructor of frame 3 finds 2 <= 3 and leaves.
    if (state == nullptr || state->frameDepth <= m_Depth)
        return;
    // Every frame above this one is gone too (a missed pop cannot leave a stale root).
    const int32_t recorded = std::min(state->frameDepth, ThreadState::kMaxRecordedFrames);
    for (int32_t i = m_Depth; i < recorded; ++i)
        state->frameTargets[i].store(nullptr, std::memory_order_relaxed);
    state->frameDepth = m_Depth;
    // Lowered after the targets are cleared.
    state->publishedDepth.store(std::min(m_Depth, ThreadState::kMaxRecordedFrames), std::memory_order_release);
}

int32_t GetShadowStackDepth()
{
    ThreadState* state = GetThreadState();
    return state ? state->frameDepth : 0;
}

Ref<System::String> CaptureStackTrace(int32_t skipFrames)
{
    ThreadState* state = GetThreadState();
    std::string text;
    if (state != nullptr)
    {
        int32_t top =
            state->frameDepth < ThreadState::kMaxRecordedFrames ? state->frameDepth : ThreadState::kMaxRecordedFrames;
        // With 5 recorded frames and skipFrames 1 the walk starts at slot 3; skipping all of them
        // gives an empty text.
        for (int32_t i = top - 1 - skipFrames; i >= 0; --i)
        {
            const FrameRecord& frame = state->frames[i];
            if (frame.kind == FrameRecord::kMethod)
                ShadowStackCpp::AppendMethod(text, static_cast<const Method*>(frame.data));
            else
                ShadowStackCpp::AppendSignature(text, static_cast<const char*>(frame.data));
            text += '\n';
        }
    }
    return System::String::FromUtf8(text);
}
} // namespace ScriptRuntime
