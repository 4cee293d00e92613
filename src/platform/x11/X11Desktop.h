#pragma once
#include "platform/Desktop.h"
