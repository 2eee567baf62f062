/*
 * Holds the process's one ring, zeroed before any caller sees it.
 */
#include "audio/BufferRing.h"

namespace corvane {

BufferRing& Ring() {
  static BufferRing ring;
  return ring;
}

}  // namespace corvane
