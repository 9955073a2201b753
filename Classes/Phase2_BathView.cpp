#include "Phase2_BathView.h"

eng::Scene* Phase2_BathView::scene() { return makeActivityScene<Phase2_BathView>(); }
