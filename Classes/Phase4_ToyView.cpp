#include "Phase4_ToyView.h"

eng::Scene* Phase4_ToyView::scene() { return makeActivityScene<Phase4_ToyView>(); }
