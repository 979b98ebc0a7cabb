// What the system says of a process and of its sockets, read by the benchmarks while they load the server.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include <fmt/core.h>

namespace solvane::bench {

// Kilobytes of one line of the process's status: "VmRSS:" for what it holds now, "VmHWM:" for the most it held.
inline int64_t memoryOf(int process, std::string_view which = "VmRSS:") {
  std::ifstream status(fmt::format("/proc/{}/status", process));
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with(which)) return std::stoll(line.substr(which.size()));
  return 0;
}

// Pages that the system holds for all TCP sockets.
inline int64_t socketPages() {
  std::ifstream status("/proc/net/sockstat");
  std::string word;
  while (status >> word)
    if (word == "mem") {
      int64_t pages = 0;
      status >> pages;
      return pages;
    }
  return 0;
}

}  // namespace solvane::bench
