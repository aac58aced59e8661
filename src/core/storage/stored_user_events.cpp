/*
 * Creates the one shared event object on its first use.
 */
#include "core/storage/stored_user_events.h"

StoredUserEvents &StoredUserEvents::instance()
{
    static StoredUserEvents events;
    return events;
}
