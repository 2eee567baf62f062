#pragma once
// The output device and the transport commands.

namespace corvane {

/// Opens the device and queues the four slots; false (doing nothing) when it is already open.
bool StartPlayback();
/// Resets, unprepares and closes the device; false (doing nothing) when it is closed.
bool StopPlayback();

void PlayCommand();
void PauseCommand();
void StopCommand();

/// `notice` runs once, after the first Play that opens the device; nullptr forgets it. For
/// what only matters once something plays (a priority the system refused).
void SayAtFirstPlay(void (*notice)());

}  // namespace corvane
