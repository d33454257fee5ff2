// Compiles the shared enumeration headers on their own so a broken one fails here first.
#include "game/common/PropType.h"
#include "game/meta/CatalogueTypes.h"
#include "game/meta/CelebrationRewardTypes.h"
