// The shared table of command lines and the stand-in's record file.
#ifndef MORVANE_TESTDATA_H
#define MORVANE_TESTDATA_H

#include <string>
#include <vector>

// One case of the table: a Windows command line and the arguments that a
// Windows program gets from it, all as bytes.
struct CommandLineCase {
    int lineNumber;  // of its "cmd" line
    std::string commandLine;
    std::vector<std::string> args;
};

// The table launcher/tests/data/command-lines.txt; fails the test (and
// returns what it has) when the file is broken.
std::vector<CommandLineCase> ReadCommandLineTable();

// The blocks of a record file of the stand-in, one argument list each; an
// empty list when the file is missing. Fails the test on a broken block.
std::vector<std::vector<std::string>> ReadStandInRecords(const std::string& path);

// Bytes for messages: what is not printable ASCII as %XX.
std::string Escaped(const std::string& bytes);

#endif
