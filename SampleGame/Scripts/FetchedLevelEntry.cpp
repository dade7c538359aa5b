/*
 * Keeps whichever comes first, the layout request or the delivered level, until the other arrives.
 */
#include "SampleGame/Scripts/FetchedLevelEntry.h"

namespace SampleGame
{
void FetchedLevelEntry::LoadLayoutCore(Ref<System::Action<>> callback)
{
    if (!m_Delivered)
    {
        m_Waiting = callback;
        return;
    }
    SetLayout(m_Delivered);
    if (callback)
        callback->Invoke();
}

void FetchedLevelEntry::Deliver(Ref<KolvaneProtocolBuffersModel::LevelDocumentMessage> document)
{
    m_Delivered = document;
    Ref<System::Action<>> waiting = m_Waiting;
    // Cleared before the call, so a second Deliver does not answer the same request twice.
    m_Waiting = Ref<System::Action<>>();
    if (waiting)
        LoadLayoutCore(waiting);
}
} // namespace SampleGame
