// vellatrox-record with the tests' small show in place of the program's: the same tool, the
// same runner and capture path, parts whose frames say how they were drawn.
#include "RecordMain.h"
#include "TestShow.h"

int main(int argc, char** argv) { return recordMain(argc, argv, testshow::build); }
