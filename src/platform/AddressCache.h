// Values kept by the address of a text's characters: a caller that passes the
// same text object again (a literal, or a text it keeps) finds its value without
// hashing or comparing the text. The keys are held, so characters found at a
// kept address are the kept ones.
//
// A key must own its characters (a QString made from them, never one over a
// caller's buffer by QString::fromRawData): a key over a buffer the caller
// writes again would be found at the same address with other characters.
#pragma once
#include <QtGlobal>

#include <array>
#include <cstddef>
#include <utility>

namespace plat {

template<class Key, class Value, std::size_t N = 32> class AddressCache {
public:
    const Value *find(const Key &key) const
    {
        const Slot &slot = m_slots[slotIndex(key)];
        return slot.used && slot.key.constData() == key.constData() && slot.key.size() == key.size()
            ? &slot.value
            : nullptr;
    }
    void put(const Key &key, Value value)
    {
        if (!key.isEmpty())
            m_slots[slotIndex(key)] = Slot { key, std::move(value), true };
    }
    void clear() { m_slots = {}; }

private:
    struct Slot {
        Key key;
        Value value {};
        bool used = false;
    };
    static std::size_t slotIndex(const Key &key)
    {
        const auto address = quintptr(key.constData());
        return ((address >> 3) ^ (address >> 9)) % N;
    }
    std::array<Slot, N> m_slots;
};

} // namespace plat
