/*
 * Turns kinds, errno values and foreign exceptions into one exception type, carrying a kind for
 * the code and a text for the user. A kind alone takes its wording from StandardDescription, while
 * FileOpenFailure builds a fuller text from a path and a reason such as SystemErrorReason returns.
 * CurrentFailure works on the exception being handled.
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

Failure CurrentFailure() {
  try {
    // Rethrows the exception being handled so that the clauses below can sort it by type; with
    // none active, this would end the program through std::terminate.
    throw;
  } catch (const Failure& failure) {
    // The copy keeps a specific description, such as one naming a file, instead of the kind's
    // standard one.
    return failure;
  } catch (const std::bad_alloc&) {
    return Failure(FailureKind::OutOfMemory);
  } catch (const std::length_error&) {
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
  // Reached only by a value that matches no enumerator; the switch has no default, so compilers
  // can warn about a forgotten kind.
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
    // Shares the text below with EDQUOT where that exists.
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
    default:
      // Keeps the number for diagnosis: an unlisted 16 gives "Errore di sistema 16".
      return "Errore di sistema " + std::to_string(error);
  }
}

Failure FileOpenFailure(const std::string& path, const std::string& reason) {
  return Failure(FailureKind::FileOpen, "Impossibile aprire il file \"" + path + "\": " + reason);
}

}  // namespace corvane
