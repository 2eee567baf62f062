/*
 * Builds the record on the first call; later calls share it.
 */
#include "player/PlayerState.h"

namespace corvane {

PlayerState& Player() {
  static PlayerState state;
  return state;
}

}  // namespace corvane
