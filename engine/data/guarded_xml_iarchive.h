// An XML input archive that checks the archive's own bookkeeping before the
// serialization library acts on it. Boost 1.74's reader trusts the class and
// object numbers it reads: a pointer whose class number skips ahead, names a
// class already declared, or refers to an object of another class makes it
// index past its tables or hand out a pointer of the wrong type. Each number
// is checked here as it is read; a bad one raises an archive exception like
// any other malformed input.
//
// Invariants kept while reading: `declaredClasses` equals the number of
// classes the library has registered, and every object number the library
// holds maps to the class it was read as (or to "not a pointer").
#pragma once
#include <istream>
#include <set>
#include <string>
#include <vector>

#include <boost/archive/xml_iarchive.hpp>

namespace pitvane::engine::archive {

class GuardedXmlIArchive : public boost::archive::xml_iarchive {
 public:
  // Reads the archive header at once; the closing tag is checked by
  // finish(), never by the destructor (a destructor must not throw).
  explicit GuardedXmlIArchive(std::istream& in);

  // Reads the archive's closing tag; throws when it is missing.
  void finish();

 private:
  void vload(boost::archive::class_id_type& t) override;
  void vload(boost::archive::class_id_optional_type& t) override;
  void vload(boost::archive::object_id_type& t) override;
  void vload(boost::archive::tracking_type& t) override;
  void vload(boost::archive::class_name_type& t) override;
  void vload(boost::archive::version_type& t) override;

  static constexpr int kNoPointer = -1;

  int declaredClasses = 0;
  std::vector<bool> pointerClass;  // by class number
  std::vector<bool> trackedClass;  // by class number
  std::set<std::string> pointerClassNames;
  std::vector<int> objectClass;          // by object number: class, or kNoPointer
  int pendingPointerClass = kNoPointer;  // a pointer whose object number is next
  int newPointerClass = kNoPointer;      // a pointer class being declared
};

}  // namespace pitvane::engine::archive
