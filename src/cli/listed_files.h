// A listing's long command line, read quickly.
#pragma once

namespace cli {

// `varnick-cli info` is often given thousands of names at once (a shell's
// games/*.gxe). The argument parser classifies every argument on its own,
// which costs a listing of 10,000 small files a noticeable part of its time,
// so the plain names at the end of an info command line are set aside before
// parsing and added to the parsed list after it, in order.
//
// Gives how many of argv's arguments to hand the parser: after them, argv
// holds only names of files to list. Only the trailing run of arguments that
// cannot be options (none starts with "-") is set aside, less its first
// name, which the parser still sees (the file list is required), and less a
// value that belongs to the option before the run; so the parser's reading
// of the command line does not change. Anything but `info` as the first
// argument sets nothing aside.
int ArgumentsToParse(int argc, const char* const* argv);

}  // namespace cli
