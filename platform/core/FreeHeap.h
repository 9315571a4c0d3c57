#pragma once
// Heap that the program has let go of is kept by the allocator for the process, in pieces
// between the blocks still in use, and stays resident. After a phase that held much and let
// it go at once, handing it back leaves the room to the next phase (and to other programs).

// Returns the free heap to the system where the C library can; elsewhere does nothing.
void releaseFreeHeap();

// Keeps what each heap has free at its top to at most `bytes` before it is handed back. The C
// library's own bound grows with the largest block let go of (to 32 MB), and a heap of every
// thread keeps that much: threads that read a large file side by side would hold it each.
// For the rest of the process: glibc then also stops adapting the size from which a block is
// mapped on its own, and offers no way back.
void boundFreeHeapTop(unsigned long bytes);

// The bound the reading of a large GEDCOM file sets.
inline constexpr unsigned long ReadingHeapTop = 1UL << 20;
