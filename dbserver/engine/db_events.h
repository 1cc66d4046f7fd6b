// What an open database tells its clients. The connection calls these with its data
// lock released, and only while change notification is on.
#pragma once

class DBConnectionEvents {
 public:
  // The key trees, the owner or the name changed.
  virtual void DatabaseChanged() = 0;
  // The master key changed: every client must drop the key it holds.
  virtual void DatabaseLogoutNow() = 0;

 protected:
  ~DBConnectionEvents() = default;
};
