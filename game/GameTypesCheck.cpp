// Compiles the shared enumeration headers on their own so a broken one fails here first.
#include "game/common/CatalogueTypes.h"
#include "game/common/CelebrationRewardTypes.h"
#include "game/common/PropType.h"
