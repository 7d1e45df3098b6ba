// Growable arrays of object pointers and of heap texts, with fatal index checks.
#pragma once
#include <cstdint>

#include "core/object.h"

class cCollection : public cObject {
public:
    int32_t count = 0;
    int32_t delta = 0;
    int32_t limit = 0;
    void** items = nullptr;
    // Slots the array really has (at least limit): growth by delta is kept
    // as the limit, but the array grows by doubling, so that a page of many
    // elements is not copied anew every few insertions.
    int32_t capacity = 0;

    static constexpr int32_t maxCollectionSize = 0x40000000;

    cCollection(int32_t aLimit, int32_t aDelta);
    ~cCollection() override;

    virtual void disposeItem(void* item);
    virtual int32_t indexOf(void* item);
    virtual void insert(void* item);
    virtual void setLimit(int32_t newLimit);

    // Inline: pages walk their elements one by one through it.
    void* itemAt(int32_t index) {
        if (index < 0 || index >= count) indexOutOfRange();
        return items[index];
    }
    template <class T> T* at(int32_t index) { return static_cast<T*>(itemAt(index)); }
    void removeAt(int32_t index);
    void disposeAt(int32_t index);
    void insertAt(int32_t index, void* item);
    void remove(void* item);
    void dispose(void* item);
    void disposeAll();

private:
    [[noreturn]] static void indexOutOfRange();
};

// Items are heap texts made by newString.
class cStringCollection : public cCollection {
public:
    using cCollection::cCollection;
    ~cStringCollection() override;
    void disposeItem(void* item) override;
    const char* textAt(int32_t index) { return static_cast<const char*>(itemAt(index)); }
};
