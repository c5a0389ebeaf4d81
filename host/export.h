// Linkage of the host runtime library's services: Q9_RUNTIME_API.
#ifndef Q9_HOST_EXPORT_H_
#define Q9_HOST_EXPORT_H_

#include "q9dos/export.h"

#endif  // Q9_HOST_EXPORT_H_
