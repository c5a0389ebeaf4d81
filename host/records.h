// Records shared between the host runtime and the driver: the public
// q9dos/records.hpp, whose names the runtime and the driver use unqualified.
#ifndef Q9_HOST_RECORDS_H_
#define Q9_HOST_RECORDS_H_

#include "q9dos/records.hpp"

#endif  // Q9_HOST_RECORDS_H_
