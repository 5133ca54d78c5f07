#include "platform/heap_pages.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
  // large problems read records scattered over tens of megabytes
  qor::platform::PrepareLargePageHeap();
  return qor::shell::RunProgram(argc, argv);
}
