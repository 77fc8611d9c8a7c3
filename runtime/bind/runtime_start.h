// Bringing the runtime up and down, and the namespaces every runtime has.
#pragma once
#include "runtime/object/class.h"
#include "runtime/host/platform_setting.h"
#include "runtime/core/value.h"

// The global mutex of the thread that started the runtime: taken at start-up
// and held for the whole run.
struct ThreadSpace {
    uint32_t state = 0;
    ScriptValue mutex;
    bool held = false;
    xylo::ThreadLib* thread_lib = nullptr;
};

// The parts of the runtime block that start-up builds on top of memory and
// the intern table.
struct RuntimeRoots {
    ThreadSpace thread_space;
    ScriptValue builtin;
    ScriptValue global;
    ScriptValue lib;
    ScriptValue text_map;
    ScriptValue stdin_stream;
    ScriptValue stdout_stream;
    ScriptValue stderr_stream;
};

RuntimeRoots& runtime_roots();
RuntimeRoots* runtime_roots_or_null();

// Builds the runtime in its fixed order; collections are enabled and one full
// collection has run when it returns.
void start_runtime(const PlatformSetting& setting);
// Releases everything the runtime holds, for hosts and tests that end it.
void stop_runtime();
// `clear_lookup_caches` then the full collection: what the builtin "full_gc"
// does.
void full_gc();

// AutoLoader: a class-like object with a list of load paths; `lib` is one.
struct AutoLoader : Class {
    ScriptValue load_paths;
    static const OpsTable ops;
};

extern HostClassRecord class_record_Builtin;
extern HostClassRecord class_record_AutoLoader;
extern HostClassRecord class_record_Array;
