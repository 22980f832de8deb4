#pragma once

// Where our painted body pictures and their pieces lie around the face, one header per
// family of styles.
#include "pet/style/pictures/chick.h"
#include "pet/style/pictures/marmalade.h"
