// A program with one fault of each kind the sanitizers report: "overflow" adds past the largest int,
// "bounds" reads one element past an array on the heap. After the fault it prints and ends with status 0,
// so only a build in which every report stops the program makes its test fail as the test expects.
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  volatile int step = argc;  // not known to the compiler
  if (std::strcmp(argv[1], "overflow") == 0) {
    volatile int big = INT_MAX;
    const int sum = big + step;
    std::printf("%d\n", sum);
  } else if (std::strcmp(argv[1], "bounds") == 0) {
    int* values = new int[4]{1, 2, 3, 4};
    volatile int at = 2 + step;
    std::printf("%d\n", values[at]);
    delete[] values;
  } else {
    return 2;
  }
  return 0;
}
