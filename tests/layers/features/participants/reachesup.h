// Planted for the layer check's own test: a lower feature reaching up.
#include "features/checkin/checkinoperations.h"
