#pragma once
// The SDL2 backend of the waveOut layer.

#include "audio/WaveOut.h"
