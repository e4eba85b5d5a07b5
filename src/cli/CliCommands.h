#pragma once
// The commands of vindrel-cli.

#include <ostream>
#include <string>
#include <vector>

// Runs the command line (the words after the program name) and returns the
// exit status: 0 success, 1 failure (the line, the recording or the output
// failed, no instrument answered, or one failed while polled), 2 a wrong
// command line, 130 a scan stopped by a stop signal before it had a result.
// Samples, lists and help go to out; messages to err, one line each.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
