// The whole platform layer, for the engine's convenience.
#pragma once
#include "platform/archive.h"
#include "platform/draw.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/filter.h"
#include "platform/graph.h"
#include "platform/input.h"
#include "platform/message_box.h"
#include "platform/program_path.h"
#include "platform/sound.h"
#include "platform/timing.h"
#include "platform/window.h"
