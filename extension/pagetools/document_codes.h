// The six document actions: the wParam of HUB_DOCUMENT_COMMAND, the value stored in
// DocDefaultOption and what the Document menu's items post.
#pragma once

#include "platform/win/win_types.h"

enum class DocumentCode : WPARAM {
  kSavePageAsText = 0,
  kSavePageAsHtml = 1,
  kCopyPageAsText = 2,
  kCopyPageAsHtml = 3,
  kCopySelectionAsText = 4,
  kCopySelectionAsHtml = 5,
};
