// The main of the test programs that link the game: its types join the engine's.
#include "game/Game.h"
#include "tests/support/TestMain.h"

int main(int argc, char** argv) { return ih::test::runTests(argc, argv, &game::registerGameTypes); }
