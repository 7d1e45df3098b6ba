// kelmo --preview SRC: the reader shows the issue that `kelmodat build` makes
// of the source folder SRC, and shows each page again when its sources are
// saved. The issue is built into a scratch folder of its own (never into
// SRC), which the reader runs in; the folder is watched with inotify.
#pragma once

// When the command line starts with --preview SRC: builds the issue, moves
// into its scratch folder and takes the two words off the command line.
// Returns -1 to go on starting the reader, or the exit status when the first
// build fails (its messages printed) or the command line is wrong.
int startPreview(int& argc, char** argv);

// Once the desktop stands: puts the watcher in its idle list (nothing
// without --preview).
void watchPreview();
