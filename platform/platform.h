// The whole platform layer, for the engine's convenience.
#pragma once
#include "platform/files/archive.h"
#include "platform/draw/draw.h"
#include "platform/error.h"
#include "platform/files/file.h"
#include "platform/draw/filter.h"
#include "platform/draw/graph.h"
#include "platform/input/input.h"
#include "platform/message_box.h"
#include "platform/files/program_path.h"
#include "platform/sound/sound.h"
#include "platform/timing.h"
#include "platform/window.h"
