// The objects behind one kind of handle. A handle is a serial number, never the
// object's address, and no number is given twice: a stale handle finds nothing rather
// than an object made after it went.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

namespace win16 {

template <typename Handle, typename Object>
class HandleTable {
public:
    Handle Add(std::unique_ptr<Object> object) {
        objects_.emplace(++last_, std::move(object));
        return reinterpret_cast<Handle>(last_);
    }

    Object* Find(Handle handle) const {
        const auto it = objects_.find(reinterpret_cast<uintptr_t>(handle));
        return it == objects_.end() ? nullptr : it->second.get();
    }

    // False when the handle names nothing.
    bool Remove(Handle handle) { return objects_.erase(reinterpret_cast<uintptr_t>(handle)) != 0; }

private:
    // The numbers below 0x100 stay free: a class brush may be a colour index plus one.
    uintptr_t last_ = 0xFF;
    std::map<uintptr_t, std::unique_ptr<Object>> objects_;
};

}  // namespace win16
