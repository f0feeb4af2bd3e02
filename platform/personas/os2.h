// The OS/2 persona: banner tag "[OS/2 32bit]", search mask 37h, masks whose
// "*" runs across dots, each parameter as the system delivers it, the break
// that ends the process, the search held until it is ended.
#pragma once

#include "platform/personas/persona.h"
