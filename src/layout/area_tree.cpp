#include "layout/area_tree.hpp"

#include <cassert>

#include "base/number_text.hpp"

namespace tolvar::layout {

AreaId AreaTree::add_area(Area area) {
  AreaId id = areas.size();
  areas.push_back(std::move(area));
  last_child_.emplace_back();
  if (areas.back().kind == AreaKind::Page) page_ids_.push_back(id);
  return id;
}

const AreaTraits& SharedTraits::default_traits() {
  static const AreaTraits defaults;
  return defaults;
}

AreaId AreaTree::add_fresh(AreaKind kind, std::int32_t x, std::int32_t y, std::int32_t width,
                          std::int32_t height, SharedTraits traits) {
  AreaId id = areas.size();
  areas.emplace_back(kind, x, y, width, height, traits);
  last_child_.emplace_back();
  if (kind == AreaKind::Page) page_ids_.push_back(id);
  return id;
}

SharedTraits AreaTree::share(const AreaTraits& traits) {
  if (auto it = traits_index_.find(&traits); it != traits_index_.end()) return SharedTraits(*it);
  const AreaTraits* stored = &traits_.emplace_back(traits);
  traits_index_.insert(stored);
  return SharedTraits(stored);
}

std::optional<std::string> AreaTree::append_child(AreaId parent, AreaId child) {
  auto missing = [](const char* which, AreaId id) {
    std::string m = which;
    base::append_uint(m, id);
    return m + " does not exist";
  };
  if (child >= areas.size()) return missing("Child area ", child);
  if (parent >= areas.size()) return missing("Parent area ", parent);
  // The layout never makes a cycle or moves an area; one would make the writers loop forever.
  assert(child != parent && !areas[child].parent);
  // Kept in step by add_area and add_fresh; areas pushed into the arena directly get their
  // entries here.
  if (last_child_.size() < areas.size()) last_child_.resize(areas.size());

  areas[child].parent = parent;
  Area& p = areas[parent];
  if (!p.first_child) {
    p.first_child = child;
  } else {
    // Trust the remembered last child only while it still ends this parent's chain (an area
    // may have been stored with links already set); otherwise walk the chain.
    std::optional<AreaId> last = last_child_[parent];
    if (!last || *last >= areas.size() || areas[*last].parent != parent ||
        areas[*last].next_sibling) {
      AreaId at = *p.first_child;
      while (areas[at].next_sibling) at = *areas[at].next_sibling;
      last = at;
    }
    areas[*last].next_sibling = child;
  }
  last_child_[parent] = child;
  return std::nullopt;
}

std::vector<AreaId> AreaTree::children(AreaId id) const {
  std::vector<AreaId> out;
  if (id >= areas.size()) return out;
  for (auto c = areas[id].first_child; c && *c < areas.size(); c = areas[*c].next_sibling)
    out.push_back(*c);
  return out;
}

}  // namespace tolvar::layout
