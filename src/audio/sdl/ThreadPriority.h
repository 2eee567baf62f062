#pragma once
// The window's thread refills the device's ring, so on a busy desktop it must not lose the
// processor to batch work for longer than the ring lasts (about 35 ms at 44.1 kHz).

namespace corvane {

/// Asks the system to raise the calling thread's priority the way audio programs do for their
/// audio threads (a lower nice value where allowed, otherwise the desktop's real-time kit).
/// Only the calling thread changes, and the threads it starts later. Returns false, changing
/// nothing, when the system refuses.
bool RaiseThreadPriority();

}  // namespace corvane
