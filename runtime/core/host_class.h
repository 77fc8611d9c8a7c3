// HostClassRecord: the static registration record of a native class bound to
// scripts. Filled during static initialisation; the record's address is the
// class's identity.
#pragma once
#include <cstdint>

class ScriptValue;
struct Class;  // what a host class's member binder fills

using HostClassCallback = void (*)(const ScriptValue& class_value);

struct HostClassRecord {
  static constexpr uint32_t HAS_SETUP = 1;
  static constexpr uint32_t HAS_BIND = 2;
  static constexpr uint32_t HAS_BIND2 = 4;
  static constexpr uint32_t NAMED = 8;

  uint32_t flags = 0;
  HostClassCallback setup = nullptr;
  HostClassCallback bind = nullptr;
  HostClassCallback bind2 = nullptr;
  const char* name = nullptr;
  HostClassRecord* next = nullptr;
  // Dense index, given at first registration (0: not yet registered). Host
  // pointer values carry it as their class key, so no address is truncated.
  uint32_t index = 0;

  enum CallbackKind { SETUP = 0, BIND = 1, BIND2 = 2 };
  void set_callback(CallbackKind kind, const char* name, HostClassCallback callback);

  // Registers the record (without callbacks) so that it has a class key.
  uint32_t key();

  // Head of the list of records that have a setup callback, the one
  // registered last first.
  static HostClassRecord* setup_list();
  static HostClassRecord* from_key(uint32_t key);
};
