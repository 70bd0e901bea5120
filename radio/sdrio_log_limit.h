// The device layer's log limit: the program's one (core/log_limit.h).
#pragma once

#include "core/log_limit.h"

using SdrioLogLimit = LogLimit;
