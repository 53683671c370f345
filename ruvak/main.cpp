// Entry point of ruvak: builds the real platform and starts the program.
#include <cstdio>

int main() {
  std::fputs("ruvak: not built yet\n", stderr);
  return 1;
}
