#pragma once

namespace lumora {

// A progressive JPEG's decoder asks the allocator for its coefficients, 3 bytes a pixel, and clears them. By
// default each such block is mapped afresh and handed back when freed, so every progressive picture of a batch
// pays again for memory the system must first clear (and a virtual machine first hand out), and a job on a
// worker thread does so in an arena of its own. One heap that keeps what is freed lets the next picture reuse
// it. The results are the same: only where the memory comes from changes. Called once, before any thread
// starts.
void KeepFreedMemoryForTheNextPictures();

// Gives what the heap keeps back to the system: for a program that stays open once its pictures are done.
void HandBackFreedMemory();

} // namespace lumora
