#include "player/Failure.h"

namespace corvane {

Failure::Failure(FailureKind kind, const std::string& description)
    : std::runtime_error(description), kind_(kind) {}

Failure::Failure(FailureKind kind) : Failure(kind, StandardDescription(kind)) {}

FailureKind Failure::Kind() const { return kind_; }

std::string StandardDescription(FailureKind kind) {
  switch (kind) {
    case FailureKind::FileOpen: return "Impossibile aprire il file";
    case FailureKind::DivisionByZero: return "Divisione per zero";
    case FailureKind::Overflow: return "Overflow";
    case FailureKind::IndexOutOfRange: return "Indice non compreso nell'intervallo";
    case FailureKind::OutOfMemory: return "Memoria esaurita";
    case FailureKind::InvalidOperation: return "Chiamata di routine o argomento non validi";
    case FailureKind::Cancelled: return "Operazione annullata";
    case FailureKind::Toolkit: return "Errore dell'interfaccia grafica";
  }
  return "Errore";
}

Failure FileOpenFailure(const std::string& path, const std::string& reason) {
  return Failure(FailureKind::FileOpen,
                 "Impossibile aprire il file \"" + path + "\": " + reason);
}

}  // namespace corvane
