// The whole-file writes live in core so that every floor's writers share them.
#pragma once

#include "core/replace_file.h"
