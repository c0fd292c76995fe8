#pragma once

// Waits for one key on the text console, unbuffered and unechoed, the way the show's last
// screen and the mesh debugging pause ask for a key.
//
// On a terminal the line discipline is switched off for the one read and restored afterwards,
// so the shell the viewer returns to behaves as before; Ctrl-C counts as a key (3) rather than
// ending the process half-way. When fd is not a terminal (a pipe, a
// file, /dev/null, CI with no standard input) or the terminal is at end of file, it returns at
// once: an unattended run must never hang here.
//
// Returns the byte read, or -1 when nothing was read.
int waitConsoleKey(int fd = 0);
