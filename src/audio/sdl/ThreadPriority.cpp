/*
 * Reports success when SDL's call for the calling thread returns zero.
 */
#include "audio/sdl/ThreadPriority.h"

#include <SDL.h>

namespace corvane {

bool RaiseThreadPriority() { return SDL_SetThreadPriority(SDL_THREAD_PRIORITY_HIGH) == 0; }

}  // namespace corvane
