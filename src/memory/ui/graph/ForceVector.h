#pragma once
// An (x, y) pair of doubles that one instruction works on at once, each lane
// rounded exactly as on its own: a force's two components cost one division.
namespace velmo {

using ForceVector = double __attribute__((vector_size(16)));

} // namespace velmo
