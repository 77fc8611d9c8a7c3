// The shape in which the engine's archives store a table keyed by name: the
// ordered-map form of the serialization library (an element with class
// information, then "count", "item_version" and "item" elements holding
// "first" and "second"), without the bucket_count that the library's own
// hash-map support expects. Including this header makes every
// boost::unordered_map serialise in that shape. Loading keeps the first of
// two items with the same name; saving writes the items sorted by name so
// that the same table always gives the same archive.
#pragma once
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/item_version_type.hpp>
#include <boost/serialization/library_version_type.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/split_free.hpp>
#include <boost/serialization/utility.hpp>
#include <boost/serialization/version.hpp>
#include <boost/unordered_map.hpp>

namespace pitvane::engine::archive {

// Items are read as pairs of the map's key and value; the item version is
// present only from library version 4 on, as the library writes it.
template <class Archive, class Map>
void loadOrderedMap(Archive& ar, Map& map) {
  map.clear();
  boost::serialization::collection_size_type count;
  ar >> boost::serialization::make_nvp("count", count);
  boost::serialization::item_version_type itemVersion(0);
  if (ar.get_library_version() > boost::serialization::library_version_type(3))
    ar >> boost::serialization::make_nvp("item_version", itemVersion);
  for (std::size_t i = 0; i < count; ++i) {
    std::pair<typename Map::key_type, typename Map::mapped_type> item;
    ar >> boost::serialization::make_nvp("item", item);
    map.emplace(std::move(item.first), std::move(item.second));
  }
}

template <class Archive, class Map>
void saveOrderedMap(Archive& ar, const Map& map) {
  using Item = std::pair<typename Map::key_type, typename Map::mapped_type>;
  std::vector<const typename Map::value_type*> sorted;
  for (const auto& entry : map) sorted.push_back(&entry);
  std::stable_sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->first < b->first; });
  const boost::serialization::collection_size_type count(sorted.size());
  ar << boost::serialization::make_nvp("count", count);
  const boost::serialization::item_version_type itemVersion(boost::serialization::version<Item>::value);
  ar << boost::serialization::make_nvp("item_version", itemVersion);
  for (const auto* entry : sorted) {
    const Item item(entry->first, entry->second);
    ar << boost::serialization::make_nvp("item", item);
  }
}

}  // namespace pitvane::engine::archive

namespace boost::serialization {

template <class Archive, class K, class V, class H, class P, class A>
void save(Archive& ar, const boost::unordered_map<K, V, H, P, A>& map, unsigned) {
  pitvane::engine::archive::saveOrderedMap(ar, map);
}

template <class Archive, class K, class V, class H, class P, class A>
void load(Archive& ar, boost::unordered_map<K, V, H, P, A>& map, unsigned) {
  pitvane::engine::archive::loadOrderedMap(ar, map);
}

template <class Archive, class K, class V, class H, class P, class A>
void serialize(Archive& ar, boost::unordered_map<K, V, H, P, A>& map, unsigned version) {
  boost::serialization::split_free(ar, map, version);
}

}  // namespace boost::serialization
