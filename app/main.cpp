#include "shell/startup.h"

int main(int argc, char** argv) { return qor::shell::RunProgram(argc, argv); }
