// ModalHandlers for GoogleTest cases: a modal window that no handler answered is a
// test failure with the window's title and text form, and so is a handler that no
// window took by the end of the case.
#pragma once

#include <gtest/gtest.h>

#include "platform/win/automation/modal_handlers.h"

class TestModalHandlers : public ModalHandlers {
 public:
  explicit TestModalHandlers(std::chrono::milliseconds timeout = std::chrono::seconds(5))
      : ModalHandlers(timeout) {
    SetFailureReporter([](const std::string& title, const std::string& rendering) {
      ADD_FAILURE() << "No handler answered the modal window \"" << title << "\":\n" << rendering;
    });
  }
  ~TestModalHandlers() {
    for (const std::string& unused : Unused()) ADD_FAILURE() << "No modal window came for the " << unused;
  }
};
