/*
 * Turns error kinds, system error codes and in-flight exceptions into Failure objects that carry
 * an Italian message. A Failure built from a kind alone takes its text from a fixed table, while
 * one for a file that would not open is given a message composed from the path and a reason. Paths
 * pass through a UTF-8 check first, so the message stays valid text even when the file name is
 * not. The functions share no mutable state.
 */
#include "player/Failure.h"

#include <cerrno>
#include <new>

namespace corvane {

Failure::Failure(FailureKind kind, const std::string& description)
    : std::runtime_error(description), kind_(kind) {}

Failure::Failure(FailureKind kind) : Failure(kind, StandardDescription(kind)) {}

FailureKind Failure::Kind() const { return kind_; }

void Fail(FailureKind kind) { throw Failure(kind); }

// Call this only while an exception is being handled: the bare throw raises that exception again
// so the handlers can sort it by type, and with none active it ends the program through
// std::terminate. A Failure comes back with its own kind and text; for other exceptions the
// original what() text is dropped.
Failure CurrentFailure() {
  try {
    throw;
  } catch (const Failure& failure) {
    return failure;
  } catch (const std::bad_alloc&) {
    return Failure(FailureKind::OutOfMemory);
  } catch (const std::length_error&) {
    // A container asked to grow past its maximum size counts as running out of memory.
    return Failure(FailureKind::OutOfMemory);
  } catch (...) {
    return Failure(FailureKind::InvalidOperation);
  }
}

std::string StandardDescription(FailureKind kind) {
  switch (kind) {
    case FailureKind::FileOpen:
      return "Impossibile aprire il file";
    case FailureKind::DivisionByZero:
      return "Divisione per zero";
    case FailureKind::Overflow:
      return "Overflow";
    case FailureKind::IndexOutOfRange:
      return "Indice non compreso nell'intervallo";
    case FailureKind::OutOfMemory:
      return "Memoria esaurita";
    case FailureKind::InvalidOperation:
      return "Chiamata di routine o argomento non validi";
    case FailureKind::Cancelled:
      return "Operazione annullata";
    case FailureKind::Toolkit:
      return "Errore dell'interfaccia grafica";
  }
  return "Errore";
}

std::string SystemErrorReason(int error) {
  switch (error) {
    case ENOENT:
      return "File non trovato";
    case EACCES:
    case EPERM:
      return "Autorizzazione negata";
    case EISDIR:
      return "Il percorso indica una cartella";
    case ENOTDIR:
      return "Percorso non trovato";
    case ENAMETOOLONG:
      return "Nome di file troppo lungo";
    case ELOOP:
      return "Troppi collegamenti simbolici nel percorso";
    case EMFILE:
    case ENFILE:
      return "Troppi file aperti";
    case ENOMEM:
      return "Memoria insufficiente";
    case EIO:
      return "Errore di input/output";
    case ENOSPC:
#ifdef EDQUOT  // not in the Windows C runtime
    case EDQUOT:
#endif
      return "Spazio esaurito sul disco";
    case EROFS:
      return "File system di sola lettura";
    case EFBIG:
      return "File troppo grande";
    case ENXIO:
    case ENODEV:
      return "Dispositivo non disponibile";
    // An unlisted code keeps its number in the text, so it can still be looked up.
    default:
      return "Errore di sistema " + std::to_string(error);
  }
}

namespace {

// The length of the valid UTF-8 sequence at `at`, or 0 when the byte there starts none: no
// overlong forms, no surrogates, nothing past U+10FFFF.
std::size_t Utf8SequenceAt(const std::string& text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  // 0xC0 and 0xC1 are left out because they could only begin overlong forms.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // This must come before the reads below, which would otherwise pass the end. A name ending in E2
  // 82 needs three bytes, gets 0 here, and is shown as \xE2\x82.
  if (at + length > text.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  return length;
}

}  // namespace

std::string PrintableName(const std::string& name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(name.size());
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t length = Utf8SequenceAt(name, at);
    if (length == 0) {
      const auto byte = static_cast<unsigned char>(name[at]);
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 0xF];
      // Skipping just one byte lets a valid sequence right after the bad byte still be recognised.
      ++at;
    } else {
      shown.append(name, at, length);
      at += length;
    }
  }
  return shown;
}

Failure FileOpenFailure(const std::string& path, const std::string& reason) {
  return Failure(FailureKind::FileOpen,
                 "Impossibile aprire il file \"" + PrintableName(path) + "\": " + reason);
}

}  // namespace corvane
