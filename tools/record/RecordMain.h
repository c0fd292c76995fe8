#pragma once

class Demo;

// The whole of vellatrox-record: reads the options, builds the show with build (the program's
// own show, or a test's), runs it through the program's DemoRunner on a stepped clock with the
// device-less music player, and writes what was asked. Returns the exit status: 0 when
// everything was written, 1 after a failure (reported on standard error), 2 for a bad command
// line.
int recordMain(int argc, char** argv, Demo* (*build)());
