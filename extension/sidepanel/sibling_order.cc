#include "extension/sidepanel/sibling_order.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <string>

#include "platform/win/treeview/tree_view.h"

namespace {

// The siblings are runs of sorted inserts, each ended by a first insert (the last run
// by the end of the list): a first insert starts a new run in front of everything,
// and a sorted insert goes into the first run whose greatest label, or whose ending
// first insert, sorts after its label (else into the last run). Within a run the
// labels stay sorted with equal ones in the order they came, which a stable sort of
// the run's members gives at the end.
struct Run {
  std::vector<size_t> members;
  std::optional<size_t> greatest;  // the member with the greatest label
  std::optional<size_t> ended_by;  // the first insert after the run
};

}  // namespace

std::vector<size_t> FinalSiblingOrder(const std::vector<SiblingInsert>& inserts) {
  // Each label's key is made once; comparing keys is comparing the labels.
  std::vector<std::string> keys;
  keys.reserve(inserts.size());
  for (const SiblingInsert& insert : inserts) keys.push_back(TreeView_LabelSortKey(insert.label));
  auto sorts_after = [&keys](size_t a, size_t b) { return keys[a] > keys[b]; };

  std::deque<Run> runs(1);
  for (size_t i = 0; i < inserts.size(); ++i) {
    if (inserts[i].first) {
      runs.push_front(Run{{}, std::nullopt, i});
      continue;
    }
    Run* target = &runs.back();
    for (Run& run : runs) {
      if ((run.greatest && sorts_after(*run.greatest, i)) || (run.ended_by && sorts_after(*run.ended_by, i))) {
        target = &run;
        break;
      }
    }
    target->members.push_back(i);
    if (!target->greatest || sorts_after(i, *target->greatest)) target->greatest = i;
  }
  std::vector<size_t> order;
  order.reserve(inserts.size());
  for (Run& run : runs) {
    std::stable_sort(run.members.begin(), run.members.end(), [&](size_t a, size_t b) { return sorts_after(b, a); });
    order.insert(order.end(), run.members.begin(), run.members.end());
    if (run.ended_by) order.push_back(*run.ended_by);
  }
  return order;
}
