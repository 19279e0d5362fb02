#include "game/dressup/dressup_obj.h"

namespace game {

SALON_REFLECT(DressUpObj, r) { r.staticField("_enableCharacter", &DressUpObj::_enableCharacter); }

} // namespace game
