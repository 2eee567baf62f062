#pragma once

namespace corvane {

/// Stop: while a decoded open runs it is cancelled and the player stays as it was (playing,
/// if it was); otherwise the transport's Stop.
void StopOrCancelCommand();

}  // namespace corvane
