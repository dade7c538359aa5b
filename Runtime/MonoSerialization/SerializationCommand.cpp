/*
 * Runs a span's commands in order, stepping next past each before the call so that the command can
 * take its nested ones out.
 */
#include "Runtime/MonoSerialization/SerializationCommand.h"

void RunSerializationCommands(CommandSpan span, SerializationCommandContext context)
{
    context.commands = &span;
    while (span.next < span.end)
    {
        const SerializationCommand* command = span.next++;
        span.remaining = static_cast<int32_t>(span.end - span.next);
        command->execute(*command, context);
    }
}
