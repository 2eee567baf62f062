#pragma once
// The program's life, the same on every system: the command line (and what needs no window),
// the thread's priority, the toolkit, the window and the sound backend installed, the start-up
// sequence, the window shown with the file named at start, the loop, Pausa, and everything
// uninstalled in reverse. Each system's main brings only what is its own, as a ProgramSystem.

#include <string>
#include <vector>

namespace corvane {

class SoundDecoder;
class Toolkit;
class WaveOutBackend;

/// One system's parts of the program's life. RunProgramLife calls each at most once, in the
/// order they are declared; the objects made live in the system until their Destroy call.
class ProgramSystem {
 public:
  virtual ~ProgramSystem() = default;

  /// Raises the priority of this thread, which runs the window procedure that refills the
  /// device's ring; false when the system refuses.
  virtual bool RaiseThreadPriority() = 0;
  /// What the window needs before it is made (the application object, COM, the controls).
  virtual void StartToolkit() = 0;
  /// Makes the main window, which also closes on the system's termination requests; throws
  /// when it cannot be made.
  virtual Toolkit& MakeWindow() = 0;
  /// Makes the sound backend that the waveOut calls forward to.
  virtual WaveOutBackend& MakeBackend() = 0;
  /// Shows the window for the first time; a non-empty `file` is opened once it is shown,
  /// decoded when `decode`.
  virtual void ShowWindow(const std::string& file, bool decode) = 0;
  /// Runs the event loop until the window is closed; its exit status.
  virtual int RunLoop() = 0;
  /// Destroys the backend, when made; nothing otherwise.
  virtual void DestroyBackend() = 0;
  /// Destroys the window, when made; nothing otherwise.
  virtual void DestroyWindow() = 0;
  /// Ends what StartToolkit started.
  virtual void StopToolkit() = 0;
};

/// Lives the program with `arguments` (those after the program's name, in UTF-8) and returns
/// its exit status. `decoder` (none when null) serves the decoded open and the render. A
/// window that cannot be made, or anything thrown out of its life, is said on stderr and ends
/// with status 1, after the backend and the window are uninstalled and destroyed.
int RunProgramLife(const std::vector<std::string>& arguments, SoundDecoder* decoder,
                   ProgramSystem& system);

}  // namespace corvane
