// cCollection and cStringCollection.
#include "core/collection.h"

#include <cstdlib>
#include <cstring>

#include "core/log.h"

cCollection::cCollection(int32_t aLimit, int32_t aDelta) : delta(aDelta) {
    // The constructor's array goes through the same path as any later growth.
    setLimit(aLimit);
}

cCollection::~cCollection() {
    disposeAll();
    setLimit(0);
}

// A derived destructor has already run when ~cCollection runs, so the string
// collection empties itself first: its items are texts, not objects.
cStringCollection::~cStringCollection() { disposeAll(); }

void cCollection::disposeItem(void* item) {
    if (item) destroy(static_cast<cObject*>(item));
}

void cStringCollection::disposeItem(void* item) { freeString(static_cast<char*>(item)); }

int32_t cCollection::indexOf(void* item) {
    for (int32_t i = 0; i < count; ++i)
        if (items[i] == item) return i;
    return -1;
}

void cCollection::insert(void* item) { insertAt(count, item); }

void cCollection::setLimit(int32_t newLimit) {
    if (newLimit < count) newLimit = count;
    if (newLimit > maxCollectionSize) newLimit = maxCollectionSize;
    limit = newLimit;
    // Growing within the array, or shrinking by less than half of it, keeps
    // the array: the limit alone says how many items fit.
    if (limit != 0 && limit <= capacity && limit > capacity / 2) return;
    if (limit == 0) {
        std::free(items);
        items = nullptr;
        capacity = 0;
        return;
    }
    int32_t slots = limit;
    if (limit > capacity && capacity > 0) {
        const int64_t doubled = static_cast<int64_t>(capacity) * 2;
        if (doubled > slots) slots = static_cast<int32_t>(doubled < maxCollectionSize ? doubled : maxCollectionSize);
    }
    void** fresh = static_cast<void**>(std::malloc(sizeof(void*) * static_cast<size_t>(slots)));
    if (!fresh && slots > limit) {
        slots = limit;
        fresh = static_cast<void**>(std::malloc(sizeof(void*) * static_cast<size_t>(slots)));
    }
    if (!fresh) reportFatal("Out of memory");
    if (count > 0) std::memcpy(fresh, items, sizeof(void*) * static_cast<size_t>(count));
    std::free(items);
    items = fresh;
    capacity = slots;
}

void cCollection::indexOutOfRange() { reportFatal("Collection index out of range"); }

void cCollection::removeAt(int32_t index) {
    if (index < 0 || index >= count) reportFatal("Collection index out of range");
    std::memmove(items + index, items + index + 1, sizeof(void*) * static_cast<size_t>(count - index - 1));
    --count;
}

void cCollection::disposeAt(int32_t index) {
    void* item = itemAt(index);
    removeAt(index);
    disposeItem(item);
}

void cCollection::insertAt(int32_t index, void* item) {
    if (index < 0 || index > count) reportFatal("Collection index out of range");
    if (count == limit) {
        // Growth by delta; a limit that cannot grow (delta 0 or the cap) is an overflow.
        if (static_cast<int64_t>(limit) + delta <= maxCollectionSize)
            setLimit(limit + delta);
        else
            setLimit(maxCollectionSize);
        if (count == limit) reportFatal("Collection overflow");
    }
    std::memmove(items + index + 1, items + index, sizeof(void*) * static_cast<size_t>(count - index));
    items[index] = item;
    ++count;
}

void cCollection::remove(void* item) { removeAt(indexOf(item)); }

void cCollection::dispose(void* item) {
    remove(item);
    disposeItem(item);
}

void cCollection::disposeAll() {
    // First to last, each item out of the collection before it is freed; all
    // of them leave at once, so that the rest is not moved down after each.
    if (count == 0) return;
    const int32_t n = count;
    void** leaving = static_cast<void**>(std::malloc(sizeof(void*) * static_cast<size_t>(n)));
    if (!leaving) {
        while (count > 0) disposeAt(0);
        return;
    }
    std::memcpy(leaving, items, sizeof(void*) * static_cast<size_t>(n));
    count = 0;
    for (int32_t i = 0; i < n; ++i) disposeItem(leaving[i]);
    std::free(leaving);
}
