#pragma once
// Runs the headless driver in-process on a script and keeps what it printed: the exit status,
// the output as text and every `dump` line as JSON, and the error text.
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "tools/sim.h"

namespace tbtest {

struct SimRun {
    int status = -1;
    std::string out;
    std::string err;
    std::vector<nlohmann::json> dumps;
};

inline SimRun RunSimScript(const std::vector<std::string>& args, const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out, err;
    SimRun run;
    run.status = RunSimCommand(args, in, out, err);
    run.out = out.str();
    run.err = err.str();
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) run.dumps.push_back(nlohmann::json::parse(line));
    return run;
}

}  // namespace tbtest
