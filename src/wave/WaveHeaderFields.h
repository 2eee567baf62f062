#pragma once
// The header's fields as the form names them: the captions of the labels beside the thirteen
// boxes, in the order of the record and of WaveHeaderTexts.

#include <array>
#include <string_view>

namespace corvane {

inline constexpr int kWaveHeaderFieldCount = 13;

inline constexpr std::array<std::string_view, kWaveHeaderFieldCount> kWaveHeaderCaptions = {
    "ChunkID",       "ChunkSize",   "Format",       "Subchunk1ID", "Subchunk1Size",
    "AudioFormat",   "NumChannels", "SampleRate",   "ByteRate",    "BlockAlign",
    "BitsPerSample", "Subchunk2ID", "Subchunk2Size"};

}  // namespace corvane
