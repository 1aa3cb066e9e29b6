#pragma once

// How the process's heap deals with big blocks, set once at start, before the first allocation of
// note. The lists of a big event pass through buffers of tens of megabytes (the answer, the parser's
// working room, the cache text) while the records they make stay: with the C library's default on
// Linux those buffers come from the same heap as the records, grow its reuse threshold, and leave the
// heap so fragmented that opening an event of 100 000 people kept some 20 MB it no longer used. Big
// blocks are mapped straight from the system instead and go back to it when freed, as the Windows heap
// does by itself. And up to as much freed at the top of the heap stays there for the next allocation
// instead of going back at once: a door reloads a big event's lists after every check-in, and the new
// lists then take the pages of the ones they replace rather than fresh ones, each of which the system
// has to map on first touch (some 2 000 pages a reading of 100 000 people, a third of its time).
// Nothing to do elsewhere.
namespace MemoryTuning {

// Blocks from this size up bypass the heap.
inline constexpr int DirectBlockBytes = 16 * 1024 * 1024;
// Free memory at the top of the heap up to this size is kept for reuse.
inline constexpr int KeptFreeBytes = 16 * 1024 * 1024;

void apply();

} // namespace MemoryTuning
