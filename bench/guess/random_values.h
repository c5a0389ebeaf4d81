// The values of a generated field, as the text that `q9dos import` takes:
// a role (random_layout.h) and the field's type decide what they look like.
#ifndef Q9_BENCH_GUESS_RANDOM_VALUES_H_
#define Q9_BENCH_GUESS_RANDOM_VALUES_H_

#include <cstddef>
#include <random>
#include <string>

#include "bench/guess/random_layout.h"
#include "runtime/records/descriptor_walker.h"

namespace q9dos {

// A value of `field` for record number `record` (from 0) that fits the
// descriptor's type and size.
std::string RandomValueText(const RandomField& field, const DescriptorField& descriptor,
                            size_t record, std::mt19937& random);

}  // namespace q9dos

#endif  // Q9_BENCH_GUESS_RANDOM_VALUES_H_
