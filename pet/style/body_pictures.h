#pragma once

// Where our painted body pictures and their pieces lie around the face, one header per
// family of styles.
#include "pet/style/pictures/aubergine.h"
#include "pet/style/pictures/boo.h"
#include "pet/style/pictures/bumble.h"
#include "pet/style/pictures/cactus.h"
#include "pet/style/pictures/chick.h"
#include "pet/style/pictures/crescent.h"
#include "pet/style/pictures/dino.h"
#include "pet/style/pictures/droplet.h"
#include "pet/style/pictures/gem.h"
#include "pet/style/pictures/leaf.h"
#include "pet/style/pictures/mallow.h"
#include "pet/style/pictures/marmalade.h"
#include "pet/style/pictures/onigiri.h"
#include "pet/style/pictures/peanut.h"
#include "pet/style/pictures/pine.h"
#include "pet/style/pictures/puff.h"
#include "pet/style/pictures/saucer.h"
#include "pet/style/pictures/toast.h"
#include "pet/style/pictures/twinkle.h"
#include "pet/style/pictures/valentine.h"
