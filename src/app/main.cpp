#include <cstdio>

// The window is not built yet: say so instead of pretending.
int main() {
  std::puts("Corvane: la finestra non e' ancora disponibile in questa versione.");
  return 0;
}
