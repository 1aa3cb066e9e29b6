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
//
// Every thread that allocates gets a heap (an arena) of its own under glibc, up to eight per core, and
// memory freed in one of them stays with it: the lists of a big event are read on the participants
// worker, freed on pool threads and drawn on the render thread, and after leaving the event most of
// what it took stayed spread over those arenas. Two arenas are enough for a program whose heavy work
// runs one job at a time.
namespace MemoryTuning {

// Blocks from this size up bypass the heap.
inline constexpr int DirectBlockBytes = 16 * 1024 * 1024;
// Free memory at the top of the heap up to this size is kept for reuse.
inline constexpr int KeptFreeBytes = 16 * 1024 * 1024;

// At most this many arenas.
inline constexpr int Arenas = 2;

void apply();

// Hands the free pages of every arena back to the system, after something big was let go (the
// lists of an event left). Windows' heap gives back by itself.
void giveBack();

} // namespace MemoryTuning
