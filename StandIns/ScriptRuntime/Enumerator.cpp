#include "StandIns/ScriptRuntime/Enumerator.h"

#include "StandIns/ScriptRuntime/Class.h"
#include "StandIns/ScriptRuntime/ClassBuilder.h"
#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/FastInvoke.h"
#include "StandIns/ScriptRuntime/RememberedCast.h"
#include "StandIns/ScriptRuntime/ShadowStack.h"
#include "StandIns/ScriptRuntime/ThreadState.h"

namespace ScriptRuntime
{
CoroutineEnumerator::~CoroutineEnumerator()
{
    // Destroying the frame runs the destructors of the coroutine's locals; their releases only defer.
    if (m_Handle)
        m_Handle.destroy();
}

bool CoroutineEnumerator::MoveNext()
{
    if (!m_Handle || m_Handle.done())
    {
        m_Current = nullptr;
        return false;
    }
    if (m_Running)
        ThrowInvalidOperation("The enumerator is already running (MoveNext called from inside its own step).");
    ThreadState* state = t_CurrentThreadState;
    if (state != nullptr && state->frameDepth < ThreadState::kMaxRecordedFrames) [[likely]]
    {
        // The frame holds this enumerator for the step (a root for other threads' drains and the cycle
        // collector) and no safe point falls inside it, so the body may drop the last reference to the
        // enumerator without a counted hold here.
        const FastInvokeDetail::PushedFrame pushed =
            FastInvokeDetail::PushFrame(*state, FrameRecord{FrameRecord::kSignature, m_Signature}, this);
        Resume();
        FastInvokeDetail::PopCallFrame(*state, pushed);
    }
    else
    {
        Ref<System::Object> hold(this);
        ScriptFrame frame(m_Signature);
        Resume();
    }
    EnumeratorPromise& promise = m_Handle.promise();
    if (promise.m_Exception)
    {
        std::exception_ptr exception = promise.m_Exception;
        promise.m_Exception = nullptr;
        m_Current = nullptr;
        std::rethrow_exception(exception);
    }
    if (m_Handle.done())
    {
        m_Current = nullptr;
        return false;
    }
    return true;
}

// Any enumerator but a coroutine: its MoveNext and get_Current through the interface.
bool MoveNextAndPeekOther(System::Object* enumerator, System::Object*& current)
{
    // A scheduler steps the same kinds of enumerator again and again: the last class's view is kept.
    thread_local constinit RememberedCast<System::Collections::IEnumerator> t_Enumerators;
    System::Collections::IEnumerator* other = t_Enumerators.View(enumerator);
    if (other == nullptr)
        ThrowNullReference();
    if (!other->MoveNext())
    {
        current = nullptr;
        return false;
    }
    // The released count only defers: the value lives until this thread's next safe point.
    current = other->GetCurrent().GetObject();
    return true;
}

void CoroutineEnumerator::Resume()
{
    m_Running = true;
    m_Handle.resume();
    m_Running = false;
}

void CoroutineEnumerator::Reset()
{
    ThrowNotSupported("An iterator method cannot be reset.");
}

void CoroutineEnumerator::DescribeClass(Class* cls)
{
    cls->AddTracedOffset(static_cast<uint32_t>(Detail::MemberOffset(&CoroutineEnumerator::m_Current)));
    cls->AddTracedOffset(static_cast<uint32_t>(Detail::MemberOffset(&CoroutineEnumerator::m_Owner)));
}

Ref<System::Collections::IEnumerator> EnumeratorPromise::get_return_object(SourceLocation where)
{
    Ref<CoroutineEnumerator> enumerator = New<CoroutineEnumerator>();
    CoroutineEnumerator* self = enumerator.Get();
    self->m_Handle = std::coroutine_handle<EnumeratorPromise>::from_promise(*this);
    self->m_Owner = m_Self;
    self->m_Signature = where.function_name();
    m_Enumerator = self;
    return enumerator;
}

Ref<System::Collections::IEnumerator> CoroutineEnumerable::GetEnumerator()
{
    if (m_Enumerator.IsNull())
        ThrowNotSupported("An iterator method's sequence can be enumerated once only.");
    Ref<System::Collections::IEnumerator> enumerator = std::move(m_Enumerator);
    return enumerator;
}

void CoroutineEnumerable::DescribeClass(Class* cls)
{
    cls->AddTracedOffset(static_cast<uint32_t>(Detail::MemberOffset(&CoroutineEnumerable::m_Enumerator)));
}

Ref<System::Collections::IEnumerable> EnumerablePromise::get_return_object(SourceLocation where)
{
    Ref<CoroutineEnumerable> enumerable = New<CoroutineEnumerable>();
    enumerable->m_Enumerator = EnumeratorPromise::get_return_object(where);
    return enumerable;
}

void* EnumeratorPromise::operator new(size_t size)
{
    void* frame = AllocateWithLabelAndOptions(size, 16, kManagedHeapLabel, kAllocateMayFail, __FILE__, __LINE__);
    if (frame == nullptr)
        Detail::ThrowOutOfMemory();
    return frame;
}

void EnumeratorPromise::operator delete(void* frame, size_t) noexcept
{
    FreeWithLabelNoThrow(frame, kManagedHeapLabel);
}
} // namespace ScriptRuntime
