// The matcher's tests: a started runtime with the library's members, and
// the pattern builders.
#pragma once
#include "bound_fixture.h"
#include "runtime/bind/bind.h"
#include "xpat_builders.h"
