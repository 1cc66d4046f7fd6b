/*
 * Reads the settings of a walk from the registry and guards the part of its state that two threads
 * use. ReadContentSettings takes one snapshot, so later changes to the settings do not reach a
 * running walk. The folders, the prompted flags and the status text are reached through methods
 * that hold lock_ and hand out values, never references. ResetFolders copies from the snapshot, so
 * the settings must be assigned before it is called.
 */
#include "extension/pagetools/content_walk.h"

#include "extension/settings/settings_table.h"

namespace {

// A value of another kind counts as unreadable, so a number stored as text gives 0.
DWORD NumberOf(const RegistryKey& key, std::string_view name) {
  RegistryValue value{std::string(name)};
  if (!key.Read(value) || value.kind() != RegistryValue::Kind::Number) return 0;
  return value.number();
}

std::string TextOf(const RegistryKey& key, std::string_view name) {
  RegistryValue value{std::string(name)};
  if (!key.Read(value) || value.kind() != RegistryValue::Kind::Text) return "";
  return value.text();
}

MediaTypes::Entry TypeOf(const RegistryKey& key, std::string_view enabled, std::string_view list) {
  return {NumberOf(key, enabled) != 0, ParseTypeList(TextOf(key, list))};
}

// Image, audio and video map to 0, 1 and 2. kNone would wrap round to the largest size_t, so
// callers check IsMediaType first.
size_t Slot(MediaType type) { return static_cast<size_t>(type) - 1; }

bool IsMediaType(MediaType type) { return type == MediaType::kImage || type == MediaType::kAudio || type == MediaType::kVideo; }

}  // namespace

ContentSettings ReadContentSettings(const RegistryKey& key) {
  ContentSettings settings;
  // Stored as a DWORD; -1 is the largest limit.
  const auto walk_max = static_cast<int32_t>(NumberOf(key, kContentWalkMax));
  // A stored 0xFFFFFFFF turns into -1 through the cast to 32 signed bits and so becomes 9,999,999.
  settings.walk_max = walk_max == -1 ? kUnlimitedWalk : walk_max;
  settings.size_min = NumberOf(key, kContentSizeMin);
  settings.page_load_timeout = NumberOf(key, kContentPageLoadTimeout);
  settings.save_sub_folders = NumberOf(key, kContentSaveSubFolders) != 0;
  settings.same_domain = NumberOf(key, kContentRestrictToSameDomain) != 0;
  settings.prompt_path = NumberOf(key, kContentPromptPath) != 0;
  settings.follow_image_links_only = NumberOf(key, kContentFollowImageLinksOnly) != 0;
  settings.types.image = TypeOf(key, kImageDownloadingEnabled, kImageFileTypes);
  settings.types.audio = TypeOf(key, kAudioDownloadingEnabled, kAudioFileTypes);
  settings.types.video = TypeOf(key, kVideoDownloadingEnabled, kVideoFileTypes);
  settings.image_folder = TextOf(key, kImageSavePath);
  settings.audio_folder = TextOf(key, kAudioSavePath);
  settings.video_folder = TextOf(key, kVideoSavePath);
  return settings;
}

// A stored number is returned as it is, without a range check; StartContentWalk clamps it to 1 to
// 3.
int ReadWalkDepth(RegistryKey& key) {
  RegistryValue value{std::string(kContentWalkDepth)};
  if (key.Read(value) && value.kind() == RegistryValue::Kind::Number) return static_cast<int>(value.number());
  value.SetNumber(1);
  key.Write(value);
  return 1;
}

std::string ContentWalk::Folder(MediaType type) {
  if (!IsMediaType(type)) return "";
  std::lock_guard hold(lock_);
  return folders_[Slot(type)];
}

bool ContentWalk::Prompted(MediaType type) {
  if (!IsMediaType(type)) return false;
  std::lock_guard hold(lock_);
  return prompted_[Slot(type)];
}

void ContentWalk::SetPromptedFolder(MediaType type, std::string folder) {
  if (!IsMediaType(type)) return;
  std::lock_guard hold(lock_);
  // The folder and its flag change under one hold of the lock, so no reader comes between the two.
  folders_[Slot(type)] = std::move(folder);
  prompted_[Slot(type)] = true;
}

void ContentWalk::ResetFolders() {
  std::lock_guard hold(lock_);
  folders_[Slot(MediaType::kImage)] = settings.image_folder;
  folders_[Slot(MediaType::kAudio)] = settings.audio_folder;
  folders_[Slot(MediaType::kVideo)] = settings.video_folder;
  for (bool& prompted : prompted_) prompted = false;
}

void ContentWalk::SetStatusText(std::string text) {
  std::lock_guard hold(lock_);
  status_text_ = std::move(text);
}

std::string ContentWalk::TakeStatusText() {
  std::lock_guard hold(lock_);
  // The return value is built before the guard releases the lock, so a SetStatusText on the other
  // thread cannot interfere.
  return std::move(status_text_);
}
