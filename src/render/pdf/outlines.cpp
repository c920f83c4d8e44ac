// The outline (bookmarks): a root and one object per item. A sibling list takes consecutive
// numbers; the child lists follow the whole list they hang from, in the order of their parents,
// each followed by all of its own descendants. Caller-built trees can be very deep, so nothing
// here recurses.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "render/pdf/object_writers.hpp"

namespace tolvar::render::pdf {

std::uint64_t count_outline_items(const std::vector<OutlineItem>& items) {
  std::uint64_t count = 0;
  std::vector<const std::vector<OutlineItem>*> lists{&items};
  while (!lists.empty()) {
    const std::vector<OutlineItem>* list = lists.back();
    lists.pop_back();
    count += list->size();
    for (const OutlineItem& item : *list)
      if (!item.children.empty()) lists.push_back(&item.children);
  }
  return count;
}

namespace {

struct Slot {
  const OutlineItem* item;
  std::uint64_t parent;       // number of the object the item hangs from
  std::uint64_t first_child;  // number of its first child, 0 without children
  bool first;                 // first of its sibling list
  bool last;                  // last of its sibling list
};

}  // namespace

void write_outline_items(ObjectWriter& w, const std::vector<OutlineItem>& items,
                         std::uint64_t& next, std::uint64_t parent,
                         std::span<const std::uint64_t> page_objects) {
  // Number every item first, in writing order: a list's items, then (depth first) the lists of
  // their children, so that each item knows its first child's number when it is written.
  const std::uint64_t first = next;
  std::vector<Slot> slots;
  struct Pending {
    const std::vector<OutlineItem>* list;
    std::uint64_t parent;
    std::size_t parent_slot;  // slot of the parent item, or SIZE_MAX for the given list
  };
  std::vector<Pending> pending{{&items, parent, SIZE_MAX}};
  while (!pending.empty()) {
    const Pending p = pending.back();
    pending.pop_back();
    const std::size_t begin = slots.size();
    if (p.parent_slot != SIZE_MAX) slots[p.parent_slot].first_child = first + begin;
    for (std::size_t i = 0; i < p.list->size(); ++i)
      slots.push_back({&(*p.list)[i], p.parent, 0, i == 0, i + 1 == p.list->size()});
    // Pushed in reverse so that the first item's children come off the stack first.
    for (std::size_t i = p.list->size(); i-- > 0;) {
      const OutlineItem& item = (*p.list)[i];
      if (!item.children.empty()) pending.push_back({&item.children, first + begin + i, begin + i});
    }
  }

  for (std::size_t k = 0; k < slots.size(); ++k) {
    const Slot& s = slots[k];
    const std::uint64_t n = first + k;
    w.begin_object(n);
    w.append("<<\n/Title ");
    w.append_text_string(s.item->title);
    w.append("\n/Parent ");
    w.append_ref(s.parent);
    w.append("\n");
    if (!s.first) {
      w.append("/Prev ");
      w.append_ref(n - 1);
      w.append("\n");
    }
    if (!s.last) {
      w.append("/Next ");
      w.append_ref(n + 1);
      w.append("\n");
    }
    if (s.item->page && *s.item->page < page_objects.size()) {
      w.append("/Dest [");
      w.append_ref(page_objects[*s.item->page]);
      w.append(" /XYZ 0 792 0]\n");
    }
    if (const std::size_t kids = s.item->children.size(); kids > 0) {
      w.append("/First ");
      w.append_ref(s.first_child);
      w.append("\n/Last ");
      w.append_ref(s.first_child + kids - 1);
      w.append("\n/Count ");
      w.append_uint(kids);
      w.append("\n");
    }
    w.append(">>\n");
    w.end_object();
  }
  next = first + slots.size();
}

void write_outlines(ObjectWriter& w, const std::vector<OutlineItem>& top,
                    const ObjectNumbers& numbers, std::span<const std::uint64_t> page_objects) {
  w.begin_object(numbers.outline_root);
  w.append("<<\n/Type /Outlines\n");
  if (!top.empty()) {
    w.append("/First ");
    w.append_ref(numbers.first_outline_item);
    w.append("\n/Last ");
    w.append_ref(numbers.first_outline_item + top.size() - 1);
    w.append("\n");
  }
  w.append("/Count ");
  w.append_uint(numbers.outline_items);
  w.append("\n>>\n");
  w.end_object();
  std::uint64_t next = numbers.first_outline_item;
  write_outline_items(w, top, next, numbers.outline_root, page_objects);
}

}  // namespace tolvar::render::pdf
