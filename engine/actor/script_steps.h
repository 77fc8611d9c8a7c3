// The steps of a motion: ten classes behind IScript, each written in a preset
// archive as a polymorphic pointer under its class name. A step holds its
// archive fields as plain members and only acts on the actor it is run on;
// steps are shared, read-only, by every actor of a preset.
//
// Class versions decide which fields an archive holds. Fields an older
// version lacks keep the defaults below: every "disable" flag set (the step
// leaves that value alone), numbers 0, texts empty.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <unordered_set>

#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/version.hpp>

#include "engine/data/class_version.h"

// The steps stay in the global namespace: a preset archive names each step
// by its class name.
namespace pitvane::engine {
class CActor;
}

class IScript {
 public:
  IScript();
  IScript(const IScript&);
  IScript& operator=(const IScript&) = default;
  virtual ~IScript();
  virtual void run(pitvane::engine::CActor& actor) const = 0;

  template <class Archive>
  void serialize(Archive&, unsigned) {}
};

// The steps constructed on this thread while it lives. The serialization
// library forgets a step it has allocated when reading fails inside it (or
// just after it, before a pointer owns it); a read that failed destroys what
// no preset came to own once the preset and the archive are gone. One may
// live inside another (a test watching a read): each sees the steps made
// while it lives.
class StepsBeingRead {
 public:
  StepsBeingRead();
  ~StepsBeingRead();
  StepsBeingRead(const StepsBeingRead&) = delete;
  StepsBeingRead& operator=(const StepsBeingRead&) = delete;
  // Destroys every step constructed meanwhile that is still alive.
  void destroyLeftOver();
  // How many steps constructed meanwhile are still alive: for the preset
  // archive test, which watches a refused read from outside it. Nothing
  // else shows a step left over: the engine tests' leak checker overlooks
  // what the serialization library's pointer loads lose (test_archive_io.cpp).
  std::size_t alive() const { return made_.size(); }

 private:
  friend class IScript;
  std::unordered_set<const IScript*> made_;
  StepsBeingRead* outer_;  // the one this lives inside, or null
};

// Every step's archive element starts with its (empty) base part "script".
#define PITVANE_STEP_BASE(ar)                                                                       \
  pitvane::engine::archive::requireKnownVersion<std::remove_reference_t<decltype(*this)>>(version); \
  ar& boost::serialization::make_nvp("script", boost::serialization::base_object<IScript>(*this))
#define PITVANE_FIELD(ar, name) ar& boost::serialization::make_nvp(#name, name)

class CScriptImg : public IScript {
 public:
  std::string img_key;
  int32_t img_wait = 0, img_x = 0, img_y = 0, img_offset_x = 0, img_offset_y = 0;

  void run(pitvane::engine::CActor& actor) const override;
  template <class Archive>
  void serialize(Archive& ar, unsigned version) {
    PITVANE_STEP_BASE(ar);
    if (version != 1) return;
    PITVANE_FIELD(ar, img_key);
    PITVANE_FIELD(ar, img_wait);
    PITVANE_FIELD(ar, img_x);
    PITVANE_FIELD(ar, img_y);
    PITVANE_FIELD(ar, img_offset_x);
    PITVANE_FIELD(ar, img_offset_y);
  }
};

class CScriptMove : public IScript {
 public:
  double move_x = 0, move_y = 0, grav_x = 0, grav_y = 0, grav_x_limit = 0, grav_y_limit = 0;
  bool move_x_disable = true, move_y_disable = true, grav_x_disable = true, grav_y_disable = true;
  bool grav_x_limit_disable = true, grav_y_limit_disable = true;

  void run(pitvane::engine::CActor& actor) const override;
  template <class Archive>
  void serialize(Archive& ar, unsigned version) {
    PITVANE_STEP_BASE(ar);
    if (version != 1 && version != 2) return;
    PITVANE_FIELD(ar, move_x);
    PITVANE_FIELD(ar, move_x_disable);
    PITVANE_FIELD(ar, move_y);
    PITVANE_FIELD(ar, move_y_disable);
    PITVANE_FIELD(ar, grav_x);
    PITVANE_FIELD(ar, grav_x_disable);
    PITVANE_FIELD(ar, grav_y);
    PITVANE_FIELD(ar, grav_y_disable);
    if (version != 2) return;
    PITVANE_FIELD(ar, grav_x_limit);
    PITVANE_FIELD(ar, grav_x_limit_disable);
    PITVANE_FIELD(ar, grav_y_limit);
    PITVANE_FIELD(ar, grav_y_limit_disable);
  }
};

class CScriptHit : public IScript {
 public:
  bool disable = false;
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int32_t group = 0, target_group = 1;

  void run(pitvane::engine::CActor& actor) const override;
  template <class Archive>
  void serialize(Archive& ar, unsigned version) {
    PITVANE_STEP_BASE(ar);
    PITVANE_FIELD(ar, disable);
    PITVANE_FIELD(ar, x1);
    PITVANE_FIELD(ar, y1);
    PITVANE_FIELD(ar, x2);
    PITVANE_FIELD(ar, y2);
    if (version < 2) return;
    PITVANE_FIELD(ar, group);
    PITVANE_FIELD(ar, target_group);
  }
};

class CScriptScaling : public IScript {
 public:
  double x = 0, y = 0, dynamic_x = 0, dynamic_y = 0;
  bool x_disable = true, y_disable = true, dynamic_x_disable = true, dynamic_y_disable = true;

  void run(pitvane::engine::CActor& actor) const override;
  template <class Archive>
  void serialize(Archive& ar, unsigned version) {
    PITVANE_STEP_BASE(ar);
    if (version != 1) return;
    PITVANE_FIELD(ar, x);
    PITVANE_FIELD(ar, x_disable);
    PITVANE_FIELD(ar, y);
    PITVANE_FIELD(ar, y_disable);
    PITVANE_FIELD(ar, dynamic_x);
    PITVANE_FIELD(ar, dynamic_x_disable);
    PITVANE_FIELD(ar, dynamic_y);
    PITVANE_FIELD(ar, dynamic_y_disable);
  }
};

class CScriptRotation : public IScript {
 public:
  double z = 0, dynamic_z = 0;
  bool z_disable = true, dynamic_z_disable = true;

  void run(pitvane::engine::CActor& actor) const override;
  template <class Archive>
  void serialize(Archive& ar, unsigned version) {
    PITVANE_STEP_BASE(ar);
    if (version != 1) return;
    PITVANE_FIELD(ar, z);
    PITVANE_FIELD(ar, z_disable);
    PITVANE_FIELD(ar, dynamic_z);
    PITVANE_FIELD(ar, dynamic_z_disable);
  }
};

class CScriptBlend : public IScript {
 public:
  int32_t type = 0, factor = 255, dynamic_factor = 0;

  void run(pitvane::engine::CActor& actor) const override;
  template <class Archive>
  void serialize(Archive& ar, unsigned version) {
    PITVANE_STEP_BASE(ar);
    if (version != 1) return;
    PITVANE_FIELD(ar, type);
    PITVANE_FIELD(ar, factor);
    PITVANE_FIELD(ar, dynamic_factor);
  }
};

class CScriptTransition : public IScript {
 public:
  std::string motion;
  int32_t step = 0;

  void run(pitvane::engine::CActor& actor) const override;
  template <class Archive>
  void serialize(Archive& ar, unsigned version) {
    PITVANE_STEP_BASE(ar);
    if (version != 1) return;
    PITVANE_FIELD(ar, motion);
    PITVANE_FIELD(ar, step);
  }
};

class CScriptSE : public IScript {
 public:
  std::string name;

  void run(pitvane::engine::CActor& actor) const override;
  template <class Archive>
  void serialize(Archive& ar, unsigned version) {
    PITVANE_STEP_BASE(ar);
    PITVANE_FIELD(ar, name);
  }
};

class CScriptXylo : public IScript {
 public:
  std::string function_name;

  void run(pitvane::engine::CActor& actor) const override;
  template <class Archive>
  void serialize(Archive& ar, unsigned version) {
    PITVANE_STEP_BASE(ar);
    if (version != 2) return;
    PITVANE_FIELD(ar, function_name);
  }
};

class CScriptExit : public IScript {
 public:
  void run(pitvane::engine::CActor& actor) const override;
  template <class Archive>
  void serialize(Archive& ar, unsigned version) {
    PITVANE_STEP_BASE(ar);
  }
};

#undef PITVANE_STEP_BASE
#undef PITVANE_FIELD

BOOST_SERIALIZATION_ASSUME_ABSTRACT(IScript)
BOOST_CLASS_VERSION(CScriptImg, 1)
BOOST_CLASS_VERSION(CScriptMove, 2)
BOOST_CLASS_VERSION(CScriptHit, 2)
BOOST_CLASS_VERSION(CScriptScaling, 1)
BOOST_CLASS_VERSION(CScriptRotation, 1)
BOOST_CLASS_VERSION(CScriptBlend, 1)
BOOST_CLASS_VERSION(CScriptTransition, 1)
BOOST_CLASS_VERSION(CScriptSE, 0)
BOOST_CLASS_VERSION(CScriptXylo, 2)
BOOST_CLASS_VERSION(CScriptExit, 0)
BOOST_CLASS_EXPORT_KEY(CScriptImg)
BOOST_CLASS_EXPORT_KEY(CScriptMove)
BOOST_CLASS_EXPORT_KEY(CScriptHit)
BOOST_CLASS_EXPORT_KEY(CScriptScaling)
BOOST_CLASS_EXPORT_KEY(CScriptRotation)
BOOST_CLASS_EXPORT_KEY(CScriptBlend)
BOOST_CLASS_EXPORT_KEY(CScriptTransition)
BOOST_CLASS_EXPORT_KEY(CScriptSE)
BOOST_CLASS_EXPORT_KEY(CScriptXylo)
BOOST_CLASS_EXPORT_KEY(CScriptExit)
