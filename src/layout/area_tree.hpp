// The area tree: the layout's result and the writers' only input. An arena of positioned
// rectangles linked by index into one tree per page.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "layout/traits.hpp"

namespace tolvar::layout {

using AreaId = std::uint64_t;

enum class AreaKind : std::uint8_t {
  Page = 0,
  RegionBody = 1,
  RegionBefore = 2,
  RegionAfter = 3,
  Block = 4,
  Leader = 6,
  Text = 7,
  Image = 9,
  Footnote = 10,
  FootnoteSeparator = 11,
  Float = 13,
  RegionStart = 14,
  RegionEnd = 15,
};

// What an area shows besides its children: a run of text, an image file's bytes, or nothing.
class AreaContent {
 public:
  AreaContent() = default;
  static AreaContent text(std::string s) { AreaContent c; c.v_ = std::move(s); return c; }
  static AreaContent image(std::vector<std::uint8_t> bytes) {
    AreaContent c; c.v_ = std::move(bytes); return c;
  }
  bool is_none() const { return v_.index() == 0; }
  const std::string* as_text() const { return std::get_if<std::string>(&v_); }
  const std::vector<std::uint8_t>* as_image() const {
    return std::get_if<std::vector<std::uint8_t>>(&v_);
  }
  bool operator==(const AreaContent&) const = default;

 private:
  std::variant<std::monostate, std::string, std::vector<std::uint8_t>> v_;
};

// Traits as an AreaTree stores them: equal traits are kept once, shared by every area that shows
// them, and never changed. Only the tree makes one (AreaTree::share), apart from the default
// traits, which live in static storage.
class SharedTraits {
 public:
  SharedTraits() : traits_(&default_traits()) {}
  const AreaTraits& get() const { return *traits_; }

  static const AreaTraits& default_traits();

 private:
  friend class AreaTree;
  explicit SharedTraits(const AreaTraits* traits) : traits_(traits) {}
  const AreaTraits* traits_;
};

struct Area {
  // Traits are referred to, not held: a document has few distinct traits but many areas, and a
  // full copy in each area made the arena several times larger (and slower to fill and walk).
  // So an area is not assignable as a whole, and a copy of an area must not outlive its tree.
  const AreaTraits& traits;
  AreaContent content;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t widows = 2;
  std::int32_t orphans = 2;
  std::optional<Keeps> keeps;
  BreakValue break_before = BreakValue::Auto;
  BreakValue break_after = BreakValue::Auto;
  AreaKind kind = AreaKind::Block;
  std::optional<AreaId> parent;
  std::optional<AreaId> first_child;
  std::optional<AreaId> next_sibling;

  Area() : traits(SharedTraits::default_traits()) {}
  Area(AreaKind kind, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
       SharedTraits traits = {})
      : traits(traits.get()), x(x), y(y), width(width), height(height), kind(kind) {}
  Area(const Area&) = default;
  Area(Area&&) = default;

  // A fresh area of the given kind and rectangle, default traits, no content and no links.
  static Area fresh(AreaKind kind, std::int32_t x, std::int32_t y, std::int32_t width,
                    std::int32_t height) {
    return Area(kind, x, y, width, height);
  }
};

// Move-only: areas refer to traits stored in their own tree.
class AreaTree {
 public:
  AreaTree() = default;
  AreaTree(AreaTree&&) = default;
  AreaTree& operator=(AreaTree&&) = default;
  AreaTree(const AreaTree&) = delete;
  AreaTree& operator=(const AreaTree&) = delete;

  // Pages are the `Page` areas in arena order; each comes before everything on it.
  std::vector<Area> areas;
  // For each page area, its footnote areas in registration order. Only the layout reads it.
  std::unordered_map<AreaId, std::vector<AreaId>> footnotes;
  // Every registered id and the number (from 1) of the page its object was laid out on. Ordered
  // so that whatever is written from it comes out in a fixed order. A number may exceed the
  // number of pages (content laid out after the last page), and then names no page.
  std::map<std::string, std::uint64_t> id_pages;

  // Stores the area with its links as given and returns its index.
  AreaId add_area(Area area);
  // Stores a fresh area of the given kind, rectangle and traits, and returns its index.
  AreaId add_fresh(AreaKind kind, std::int32_t x, std::int32_t y, std::int32_t width,
                   std::int32_t height, SharedTraits traits = {});

  // The tree's stored copy of `traits`, made on first use; lives as long as the tree.
  SharedTraits share(const AreaTraits& traits);

  // Links `child` as the last child of `parent`. On failure nothing changes and the message
  // names the first id out of range, the child's before the parent's.
  std::optional<std::string> append_child(AreaId parent, AreaId child);

  void register_footnote(AreaId page, AreaId footnote) { footnotes[page].push_back(footnote); }

  // The children of an area in order: first_child, then the next_sibling chain.
  std::vector<AreaId> children(AreaId id) const;

  // The ids of the `Page` areas in arena order, as added through add_area and add_fresh: the
  // pages without a pass over the whole arena.
  const std::vector<AreaId>& page_ids() const { return page_ids_; }

 private:
  struct TraitsHash {
    std::size_t operator()(const AreaTraits* t) const { return t->hash(); }
  };
  struct TraitsEqual {
    bool operator()(const AreaTraits* a, const AreaTraits* b) const { return *a == *b; }
  };
  std::vector<AreaId> page_ids_;
  std::deque<AreaTraits> traits_;  // a deque: stored traits never move
  std::unordered_set<const AreaTraits*, TraitsHash, TraitsEqual> traits_index_;

  // Last child of each area, so that appending costs O(1); the chain order is what walking it
  // would give, since children are only ever added at the end.
  std::vector<std::optional<AreaId>> last_child_;
};

}  // namespace tolvar::layout
