#pragma once

#include "music/above.h"
