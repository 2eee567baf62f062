#pragma once
// The loader's progress text: after data byte i of n, the whole percent floor((i / n) * 100),
// the division done first in double precision.

#include <cstdint>
#include <string>

namespace corvane {

/// The percent shown after data byte `index` of `count` (0 <= index < count).
int ProgressPercent(std::int64_t index, std::int64_t count);

/// The text shown after a byte: the percent's digits followed by "%".
std::string ProgressText(int percent);

/// The first data byte after `index` whose percent differs from that of `index`, or `count`
/// when there is none. The percent never falls as the index grows, so every byte in between
/// shows the same text.
std::int64_t NextProgressChange(std::int64_t index, std::int64_t count);

}  // namespace corvane
