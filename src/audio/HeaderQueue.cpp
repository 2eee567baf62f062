/*
 * Holds queued headers as a list linked through lpNext, oldest at head_, newest at tail_. A header
 * passes Prepare, then Write; Take and Reset hand it back through Retire, and until then Unprepare
 * refuses it.
 */
#include "audio/HeaderQueue.h"

namespace corvane {

namespace {

bool ValidHeader(const WAVEHDR* header, std::uint32_t size) {
  return header != nullptr && size >= sizeof(WAVEHDR);
}

}  // namespace

MMRESULT HeaderQueue::Prepare(WAVEHDR* header, std::uint32_t size) {
  if (!ValidHeader(header, size)) return MMSYSERR_INVALPARAM;
  // Null data passes with length 0: Take copies nothing and retires it at once.
  if (header->lpData == nullptr && header->dwBufferLength != 0) return MMSYSERR_INVALPARAM;
  SetHeaderFlags(*header, HeaderFlags(*header) | WHDR_PREPARED);
  return MMSYSERR_NOERROR;
}

MMRESULT HeaderQueue::Write(WAVEHDR* header, std::uint32_t size) {
  if (!ValidHeader(header, size)) return MMSYSERR_INVALPARAM;
  const std::uint32_t flags = HeaderFlags(*header);
  if ((flags & WHDR_PREPARED) == 0) return WAVERR_UNPREPARED;
  // Linking a queued header twice would cut off those behind it and loop the list.
  if ((flags & WHDR_INQUEUE) != 0) return WAVERR_STILLPLAYING;
  SetHeaderFlags(*header, (flags & ~WHDR_DONE) | WHDR_INQUEUE);
  header->lpNext = nullptr;
  if (tail_ == nullptr) {
    head_ = header;
  } else {
    tail_->lpNext = header;
  }
  tail_ = header;
  return MMSYSERR_NOERROR;
}

MMRESULT HeaderQueue::Unprepare(WAVEHDR* header, std::uint32_t size) {
  if (!ValidHeader(header, size)) return MMSYSERR_INVALPARAM;
  const std::uint32_t flags = HeaderFlags(*header);
  if ((flags & WHDR_INQUEUE) != 0) return WAVERR_STILLPLAYING;
  SetHeaderFlags(*header, flags & ~WHDR_PREPARED);
  return MMSYSERR_NOERROR;
}

// Needs a non-empty queue; both callers test head_ first.
WAVEHDR* HeaderQueue::Retire() noexcept {
  WAVEHDR* done = head_;
  head_ = done->lpNext;
  // Otherwise the next Write would link to a retired header and leave head_ null.
  if (head_ == nullptr) tail_ = nullptr;
  done->lpNext = nullptr;
  SetHeaderFlags(*done, (HeaderFlags(*done) & ~WHDR_INQUEUE) | WHDR_DONE);
  taken_ = 0;
  return done;
}

}  // namespace corvane
