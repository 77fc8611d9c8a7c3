// Reading and writing the engine's XML archives (actor presets, command
// tables). Reading never trusts the file: the text is screened for element
// counts larger than the file could hold, the archive's bookkeeping is checked
// as it is read (GuardedXmlIArchive), and every failure becomes a problem
// text instead of a crash. The writer runs the same serialize code, so tests
// and tools produce archives rather than hand-typing them.
#pragma once
#include <exception>
#include <sstream>
#include <string>

#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
#include <boost/serialization/nvp.hpp>

#include "engine/data/guarded_xml_iarchive.h"

namespace pitvane::engine::archive {

// The problem with `text` that must be refused before the library reads it
// (a count beyond the file's size, a top-level element other than `root`),
// or an empty string.
std::string screenArchiveText(const std::string& text, const char* root);

// A short problem text for an exception raised while reading; `atEnd` tells
// whether the text had been read to its end.
std::string describeArchiveError(const std::exception& error, bool atEnd);

// Reads `text` as an archive whose top-level element is `root` into `value`.
// Returns the problem, or an empty string when the archive was read whole.
template <class T>
std::string readArchiveText(const std::string& text, const char* root, T& value) {
  std::string problem = screenArchiveText(text, root);
  if (!problem.empty()) return problem;
  std::istringstream in(text);
  try {
    GuardedXmlIArchive ar(in);
    static_cast<boost::archive::xml_iarchive&>(ar) >> boost::serialization::make_nvp(root, value);
    ar.finish();
  } catch (const std::exception& error) {
    return describeArchiveError(error, in.eof());
  }
  return {};
}

// The archive text of `value` under the top-level element `root`.
template <class T>
std::string writeArchiveText(const char* root, const T& value) {
  std::ostringstream out;
  {
    boost::archive::xml_oarchive ar(out);
    ar << boost::serialization::make_nvp(root, value);
  }
  return out.str();
}

}  // namespace pitvane::engine::archive
