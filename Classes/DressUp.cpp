#include "DressUp.h"

eng::Scene* DressUp::scene() { return makeActivityScene<DressUp>(); }
