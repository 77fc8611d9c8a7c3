// Bringing the runtime up and down: what a host calls first and last.
#pragma once
#include "runtime/host/platform_setting.h"

// Builds the runtime in its fixed order; collections are enabled and one full
// collection has run when it returns.
void start_runtime(const PlatformSetting& setting);
// Releases everything the runtime holds, for hosts and tests that end it.
void stop_runtime();
