/*
 * Keeps a process-wide list of typed proxy factories by interface, searched in order under a
 * mutex.
 */
#include "platform/rpc/proxy_factory.h"

#include <mutex>
#include <utility>
#include <vector>

namespace {

std::mutex factories_mutex;
std::vector<std::pair<IID, ProxyFactory>> factories;  // guarded by factories_mutex

}  // namespace

void RegisterProxyFactory(REFIID iid, ProxyFactory factory) {
  std::lock_guard hold(factories_mutex);
  // Replacing in place keeps one entry per IID, so the lookup's first match is the latest
  // registration.
  for (auto& entry : factories) {
    if (entry.first == iid) {
      entry.second = factory;
      return;
    }
  }
  factories.emplace_back(iid, factory);
}

ProxyFactory FindProxyFactory(REFIID iid) {
  std::lock_guard hold(factories_mutex);
  for (const auto& entry : factories) {
    if (entry.first == iid) return entry.second;
  }
  return nullptr;
}
