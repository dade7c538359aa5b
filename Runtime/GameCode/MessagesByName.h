#pragma once
// Messages that native plugins post to a game object by name: a script method name and a text
// argument. Any thread may post at any time; the queue is delivered once per frame on the main
// thread (the player-loop step "PostLateUpdate/ProcessWebSendMessages") by calling the method on
// the script components of the named game object. A message is delivered at most once and dropped
// after a failed delivery; the poster is told nothing.
// Threads: PostMessageToObject from any thread; DeliverQueuedMessages on the main thread.
#include <cstddef>

// The queue is created by the first post or delivery and lives until the process ends (plugins may
// post from their own threads while the engine shuts down).
//
// The exported entry of the plugins: copies the three texts (null counts as empty) and queues them.
extern "C" __attribute__((visibility("default"))) void PostMessageToObject(const char* objectName,
                                                                           const char* methodName,
                                                                           const char* message);

// Delivers every queued message in posting order, then empties the queue. A message posted on the
// main thread during the pass (from a delivered method) is delivered in the same pass; posts from
// other threads wait for the pass and go out in the next one. Prints "SendMessage: object %s not
// found!" for an unknown or inactive object and "SendMessage: object %s does not have receiver for
// function %s!" when no script component took the message. Called from inside a pass (by a
// delivered method) it does nothing.
void DeliverQueuedMessages();

// Messages waiting for the next delivery.
size_t GetQueuedMessageCount();
