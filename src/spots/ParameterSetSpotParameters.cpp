// Compiles the header-only adapter with the library, so that a change of the parameter set
// that breaks it is caught here; nothing is instantiated, so nothing links the configuration.
#include "spots/ParameterSetSpotParameters.h"
