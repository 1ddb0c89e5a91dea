// Stands for a spot-store file that reaches up into the view: configure must refuse it.
#include "view/DisplayModel.h"
