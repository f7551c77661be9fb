// Global memory: numbered blocks that the clipboard and DDE hand between owners.
#include <memory>
#include <vector>

#include "kernel/handle_table.h"
#include "win16/kernel.h"

namespace {

using win16::HandleTable;

struct Block {
    std::vector<unsigned char> bytes;  // always zeroed: no stale heap bytes reach the clipboard
    int locks = 0;
};

HandleTable<HGLOBAL, Block>& Blocks() {
    static HandleTable<HGLOBAL, Block> blocks;
    return blocks;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT, DWORD size) {
    if (size == 0) return nullptr;
    auto block = std::make_unique<Block>();
    block->bytes.resize(size);
    return Blocks().Add(std::move(block));
}

LPVOID GlobalLock(HGLOBAL mem) {
    Block* block = Blocks().Find(mem);
    if (!block) return nullptr;
    ++block->locks;
    return block->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL mem) {
    Block* block = Blocks().Find(mem);
    if (!block || block->locks == 0) return FALSE;
    return --block->locks > 0;
}

HGLOBAL GlobalFree(HGLOBAL mem) { return Blocks().Remove(mem) ? nullptr : mem; }

DWORD GlobalSize(HGLOBAL mem) {
    const Block* block = Blocks().Find(mem);
    return block ? static_cast<DWORD>(block->bytes.size()) : 0;
}
