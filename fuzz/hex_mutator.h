// A libFuzzer mutator for Intel hex input: after libFuzzer's own mutation, the
// ":" lines mostly get a count that matches their data digits (in bytes or in
// words) and a right checksum. Without it nearly every mutated record fails its
// checksum, and the fuzzer never gets past the parse to what the records do.
// A target gets it by linking the object library hexmutator, which defines
// LLVMFuzzerCustomMutator.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

// Rewrites the count and checksum digits of each record line in place (the size
// does not change). `seed` picks byte or word counting, and leaves a quarter of
// the inputs as libFuzzer made them, so that bad records stay in play.
void mend_hex_records(std::uint8_t* data, std::size_t size, unsigned seed);

}  // namespace fuzz
