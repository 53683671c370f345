// Entry point of talven: builds the real platform and starts the program.
#include <cstdio>

int main() {
  std::fputs("talven: not built yet\n", stderr);
  return 1;
}
