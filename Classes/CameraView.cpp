#include "CameraView.h"

eng::Scene* CameraView::scene() { return makeActivityScene<CameraView>(); }
