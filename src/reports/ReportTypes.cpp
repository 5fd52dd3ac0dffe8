// The library's shared types are header-only; this unit gives the target an object.
#include "reports/ReportTypes.h"
