#pragma once
// How the process's heap treats the large blocks that whole-text operations allocate.

namespace vexlora {

// Keeps large freed blocks in the heap for reuse instead of returning them to
// the system. A program that decodes the whole text on every change would
// otherwise map fresh pages each time and pay for touching every one of them.
void keepLargeBlocksForReuse();

// Gives the freed memory the heap keeps back to the system, for after an
// operation that failed: nothing of it will be used again soon.
void returnFreedMemory();

} // namespace vexlora
