// The serialization library reads objects of a class version newer than the
// program knows without complaint; every serialize function of the engine's
// archives starts with this check so that such an archive is refused.
#pragma once
#include <boost/archive/archive_exception.hpp>
#include <boost/serialization/version.hpp>

namespace pitvane::engine::archive {

template <class T>
void requireKnownVersion(unsigned version) {
  if (version > unsigned(boost::serialization::version<T>::value))
    throw boost::archive::archive_exception(boost::archive::archive_exception::unsupported_class_version);
}

}  // namespace pitvane::engine::archive
