// The checks on the archive's class and object numbers, applied as the
// serialization library reads each one (see the header for why).
#include "engine/data/guarded_xml_iarchive.h"

#include <cctype>
#include <iterator>

#include <boost/archive/archive_exception.hpp>

namespace pitvane::engine::archive {

namespace {

using boost::archive::archive_exception;

// An archive exception that says what is wrong: the library's own class
// drops the text given with its catch-all code and reads "unknown derived
// exception".
class Refusal : public archive_exception {
 public:
  explicit Refusal(const char* problem) : archive_exception(other_exception), problem_(problem) {}
  const char* what() const noexcept override { return problem_; }

 private:
  const char* problem_;  // always a string literal
};

// Every refusal is an archive exception so that callers handle it exactly
// like the library's own complaints about malformed input.
[[noreturn]] void refuse(const char* problem) { throw Refusal(problem); }

}  // namespace

// The header is read here rather than by the library's constructor so that
// the library's destructor never parses (and never throws on) the closing tag.
// End tags are checked against their start tags by the text screen before
// reading; the library's own check reads past short expected names.
GuardedXmlIArchive::GuardedXmlIArchive(std::istream& in)
    : boost::archive::xml_iarchive(in, boost::archive::no_header | boost::archive::no_xml_tag_checking) {
  init();
}

// After the top-level element only white space and the archive's closing tag
// may follow.
void GuardedXmlIArchive::finish() {
  std::string rest{std::istreambuf_iterator<char>(get_is()), std::istreambuf_iterator<char>()};
  std::size_t at = rest.find_first_not_of(" \t\r\n");
  static const std::string closing = "</boost_serialization>";
  if (at == std::string::npos || rest.compare(at, closing.size(), closing) != 0) refuse("the archive is not closed");
  if (rest.find_first_not_of(" \t\r\n", at + closing.size()) != std::string::npos)
    refuse("text after the end of the archive");
}

// A pointer's class number: a known pointer class, or exactly the next new
// class. Null pointers never occur in the engine's archives.
void GuardedXmlIArchive::vload(boost::archive::class_id_type& t) {
  static_cast<boost::archive::xml_iarchive&>(*this) >> t;
  const int cid = t;
  if (cid == -1) refuse("a null pointer");
  if (cid < 0 || cid > declaredClasses) refuse("a class number out of sequence");
  if (cid == declaredClasses) {
    newPointerClass = cid;
    pendingPointerClass = kNoPointer;
    return;
  }
  if (!pointerClass[cid]) refuse("a pointer to a class that was not read through a pointer");
  pendingPointerClass = trackedClass[cid] ? cid : kNoPointer;
}

// A new pointer class must not name a class declared before: the library
// would register it under its old number and index past its table.
void GuardedXmlIArchive::vload(boost::archive::class_name_type& t) {
  static_cast<boost::archive::xml_iarchive&>(*this) >> t;
  if (!pointerClassNames.insert(std::string(t.t)).second) refuse("a class declared twice");
}

// Read once for every class the library registers: counts the classes.
void GuardedXmlIArchive::vload(boost::archive::class_id_optional_type& t) {
  static_cast<boost::archive::xml_iarchive&>(*this) >> t;
  pointerClass.push_back(newPointerClass == declaredClasses);
  trackedClass.push_back(false);
  ++declaredClasses;
}

// Follows the class's preamble: remembers whether its objects carry numbers.
void GuardedXmlIArchive::vload(boost::archive::tracking_type& t) {
  static_cast<boost::archive::xml_iarchive&>(*this) >> t;
  const int cls = declaredClasses - 1;
  if (cls < 0) refuse("class information out of place");
  trackedClass[cls] = bool(t);
  if (newPointerClass == cls) {
    pendingPointerClass = t ? cls : kNoPointer;
    newPointerClass = kNoPointer;
  }
}

void GuardedXmlIArchive::vload(boost::archive::version_type& t) {
  static_cast<boost::archive::xml_iarchive&>(*this) >> t;
}

// An object number either introduces the next object or refers back to an
// object that was read through a pointer of the same class; anything else
// would give the reader an address of the wrong type or of a temporary.
void GuardedXmlIArchive::vload(boost::archive::object_id_type& t) {
  static_cast<boost::archive::xml_iarchive&>(*this) >> t;
  const unsigned oid = t;
  const int context = pendingPointerClass;
  pendingPointerClass = kNoPointer;
  if (oid < objectClass.size()) {
    if (context == kNoPointer || objectClass[oid] != context) refuse("an object reference of the wrong kind");
    return;
  }
  if (oid != objectClass.size()) refuse("an object number out of sequence");
  objectClass.push_back(context);
}

}  // namespace pitvane::engine::archive
