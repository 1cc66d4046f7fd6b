// For tests: in-process servers registered and unregistered as an installer does it,
// by the tkregsvr program in a process of its own (with this process's TAVISKO_HOME).
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/test_program.h"

// Runs the tkregsvr program at `tkregsvr` with `args` to its end; its output and errors
// are together in `out`.
inline ProgramOutcome RunTkregsvr(const char* tkregsvr, const std::vector<std::string>& args) {
  return RunProgram(tkregsvr, args, "", TestProgram::Errors::kMerged);
}

// Registers the server `library`; a failure fails the test with what tkregsvr said.
inline void RegisterServer(const char* tkregsvr, const std::string& library) {
  const ProgramOutcome outcome = RunTkregsvr(tkregsvr, {library});
  ASSERT_EQ(outcome.status, 0) << outcome.out;
}

// Unregisters the server `library`; a failure fails the test with what tkregsvr said.
inline void UnregisterServer(const char* tkregsvr, const std::string& library) {
  const ProgramOutcome outcome = RunTkregsvr(tkregsvr, {"-u", library});
  ASSERT_EQ(outcome.status, 0) << outcome.out;
}
