#pragma once
// The window's thread refills the device's ring, so on a busy desktop it must not lose the
// processor to batch work for longer than the ring lasts (about 35 ms at 44.1 kHz).

namespace corvane {

/// Asks Windows to schedule the calling thread as audio programs' threads are: the multimedia
/// class scheduler's "Audio" task where it answers, otherwise the highest priority of the
/// normal class. Only the calling thread changes (on Windows, threads it starts later keep the
/// normal priority). Returns false, changing nothing, when the system refuses.
bool RaiseThreadPriority();

}  // namespace corvane
