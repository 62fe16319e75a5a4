// Must not compile: master data sits below the sales screens and may not include them.
#include "sales/till.h"
