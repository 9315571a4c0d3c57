#pragma once
// Heap that the program has let go of is kept by the allocator for the process, in pieces
// between the blocks still in use, and stays resident. After a phase that held much and let
// it go at once, handing it back leaves the room to the next phase (and to other programs).

// Returns the free heap to the system where the C library can; elsewhere does nothing.
void releaseFreeHeap();
