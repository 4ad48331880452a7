#pragma once

// Runs a program to its end, bounded in time, and collects what it wrote.

#include <chrono>
#include <string>
#include <vector>

namespace kelvane {

struct SubprocessResult {
    int exitCode = -1;  // -1 when it was killed or did not finish in time
    bool timedOut = false;
    std::string output;  // standard output
    std::string errors;  // standard error
};

// Runs `argv` with the current environment plus `environment` ("NAME=value" each; a bare "NAME"
// leaves that variable out), feeding it `input` on standard input. Kills it when `timeout`
// passes.
SubprocessResult runSubprocess(const std::vector<std::string>& argv,
                               const std::vector<std::string>& environment,
                               std::chrono::milliseconds timeout, const std::string& input = "");

}  // namespace kelvane
