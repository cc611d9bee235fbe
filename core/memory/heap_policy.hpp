#pragma once
// How the process's heap treats the large blocks that whole-text operations allocate.

namespace vexlora {

// Gives the freed memory the heap keeps back to the system, for after an
// operation that failed: nothing of it will be used again soon.
void returnFreedMemory();

} // namespace vexlora
