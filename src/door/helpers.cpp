#include "door/helpers.h"
