// Global memory: numbered blocks that the clipboard and DDE hand between owners.
#include <map>
#include <memory>
#include <new>
#include <vector>

#include "win16/kernel.h"

namespace {

struct Block {
    std::vector<unsigned char> bytes;  // always zeroed: no stale heap bytes reach the clipboard
    int locks = 0;
};

// Handles are numbers that are never reused, so a stale handle finds nothing rather
// than somebody else's block.
std::map<uintptr_t, std::unique_ptr<Block>>& Blocks() {
    static std::map<uintptr_t, std::unique_ptr<Block>> blocks;
    return blocks;
}
uintptr_t lastHandle = 0;

Block* Find(HGLOBAL mem) {
    const auto it = Blocks().find(reinterpret_cast<uintptr_t>(mem));
    return it == Blocks().end() ? nullptr : it->second.get();
}

}  // namespace

HGLOBAL GlobalAlloc(UINT, DWORD size) {
    if (size == 0) return nullptr;
    try {
        auto block = std::make_unique<Block>();
        block->bytes.resize(size);
        lastHandle += 16;
        Blocks().emplace(lastHandle, std::move(block));
        return reinterpret_cast<HGLOBAL>(lastHandle);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

LPVOID GlobalLock(HGLOBAL mem) {
    Block* block = Find(mem);
    if (!block) return nullptr;
    ++block->locks;
    return block->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL mem) {
    Block* block = Find(mem);
    if (!block || block->locks == 0) return FALSE;
    return --block->locks > 0;
}

HGLOBAL GlobalFree(HGLOBAL mem) { return Blocks().erase(reinterpret_cast<uintptr_t>(mem)) ? nullptr : mem; }

DWORD GlobalSize(HGLOBAL mem) {
    const Block* block = Find(mem);
    return block ? static_cast<DWORD>(block->bytes.size()) : 0;
}
