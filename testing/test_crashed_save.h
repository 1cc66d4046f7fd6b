// For tests: what a save leaves when its process is killed half-way, made by a real
// process that dies by SIGKILL between its writer's Open and Commit.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/base/file.h"

// Leaves one temporary file of a replacement of `target`, holding `content`. False
// when the writer could not open its temporary.
inline bool LeaveTemporaryOfACrashedSave(const std::string& target, const std::string& content = "partial") {
  const pid_t child = ::fork();
  if (child == 0) {
    AtomicFileWriter writer(target);
    if (writer.Open() == ERROR_SUCCESS && writer.Write(content.data(), content.size()) == ERROR_SUCCESS) {
      ::raise(SIGKILL);
    }
    ::_exit(1);
  }
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status);
}
