#include "FoodView.h"

eng::Scene* FoodView::scene() { return makeActivityScene<FoodView>(); }
