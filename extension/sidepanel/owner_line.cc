/*
 * Adds and strips the caption; stripping is case-sensitive and happens once, so a repeated caption
 * keeps its second copy.
 */
#include "extension/sidepanel/owner_line.h"

std::string OwnerLine(std::string_view owner) { return kOwnerCaption + std::string(owner); }

std::string OwnerOfLine(std::string_view line) {
  const std::string_view caption = kOwnerCaption;
  if (line.substr(0, caption.size()) == caption) line.remove_prefix(caption.size());
  return std::string(line);
}
