// The main of the engine's test programs.
#include "tests/support/TestMain.h"

int main(int argc, char** argv) { return ih::test::runTests(argc, argv, nullptr); }
