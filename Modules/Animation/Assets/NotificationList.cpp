/*
 * Maintains a two-way link: a list holds raw pointers to registrations, and a registration points
 * back to its list. Register and Unregister change both ends together, and the two destructors
 * cover either side dying first. Notify and NotifyDestroyed run callbacks that may change the list
 * in the middle of a walk, so neither iterates over the live array.
 */
#include "Modules/Animation/Assets/NotificationList.h"

#include <algorithm>

namespace NotificationListDetail
{
bool Contains(const NotificationList& list, const NotificationRegistration* registration)
{
    return std::find(list.registrations.begin(), list.registrations.end(), registration) != list.registrations.end();
}
} // namespace NotificationListDetail

NotificationList::~NotificationList()
{
    for (NotificationRegistration* registration : registrations)
        registration->list = nullptr;
}

NotificationRegistration::~NotificationRegistration()
{
    Unregister(*this);
}

void Register(NotificationRegistration& registration, NotificationList& list, void* userData,
              NotificationCallback callback)
{
    // Keeps a registration in one list at most, and once at most. Registering again moves it to
    // the end of the call order.
    Unregister(registration);
    registration.list = &list;
    registration.userData = userData;
    registration.callback = callback;
    list.registrations.push_back(&registration);
}

void Unregister(NotificationRegistration& registration)
{
    NotificationList* list = registration.list;
    if (list == nullptr)
        return;
    auto found = std::find(list->registrations.begin(), list->registrations.end(), &registration);
    if (found != list->registrations.end())
        list->registrations.erase(found);
    registration.list = nullptr;
}

void Assign(NotificationRegistration& target, const NotificationRegistration& source)
{
    // Self-assignment ends here too, and a target that already matches keeps its place in the call
    // order.
    if (target.list == source.list && target.userData == source.userData)
        return;
    Unregister(target);
    if (source.list != nullptr)
        Register(target, *source.list, source.userData, source.callback);
    else
    {
        target.userData = source.userData;
        target.callback = source.callback;
    }
}

void Notify(NotificationList& list, NotificationReason reason)
{
    // A copy: callbacks may unregister. Membership is checked by address before each call, never
    // through a registration that may have been freed.
    dynamic_array<NotificationRegistration*> copy(list.registrations, kMemTempAlloc);
    // A registration added by a callback is not in the copy, so it first hears the next Notify.
    for (NotificationRegistration* registration : copy)
    {
        if (NotificationListDetail::Contains(list, registration) && registration->callback != nullptr)
            registration->callback(registration->userData, reason);
    }
}

void NotifyDestroyed(NotificationList& list)
{
    // The front is fetched afresh each round because a callback may remove or free other
    // registrations. The current one is not touched after its call, so its owner may free it
    // there.
    while (!list.registrations.empty())
    {
        NotificationRegistration* registration = list.registrations.front();
        list.registrations.erase(list.registrations.begin());
        registration->list = nullptr;
        if (registration->callback != nullptr)
            registration->callback(registration->userData, NotificationReason::kDestroyed);
    }
    list.registrations.clear_dealloc();
}
