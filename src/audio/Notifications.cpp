#include "audio/Notifications.h"

// Not written yet.
