// cHtmlLine, its space normalisation, and joinTitle.
#include "html/htmlline.h"

#include <cstring>

#include "core/collection.h"
#include "html/htmltext.h"

cHtmlLine::cHtmlLine(cCollection* aElements, uint8_t aAlignment, uint16_t aBackground)
    : alignment(aAlignment), background(aBackground), elements(aElements) {
    // Trimming changes the collection passed in, which now belongs to this line.
    cCollection* e = elements;
    // A line of one element keeps it even when it is a space: that is how an
    // empty line gets the height of a row.
    if (e->count > 1) {
        while (e->count > 0 && isSpaceElement(e->at<cHtmlElement>(e->count - 1))) e->disposeAt(e->count - 1);
        while (e->count > 0 && isSpaceElement(e->at<cHtmlElement>(0))) e->disposeAt(0);
        // Keeps the first space of each run: word, space, space, word becomes word, space, word.
        // After a removal i stays put, because the next element has moved into its place.
        for (int32_t i = 1; i < e->count;) {
            if (isSpaceElement(e->at<cHtmlElement>(i)) && isSpaceElement(e->at<cHtmlElement>(i - 1)))
                e->disposeAt(i);
            else
                ++i;
        }
    }
    // Measured after the trimming, so dropped spaces add no width.
    uint32_t sum = 0;
    uint32_t tallest = 0;
    for (int32_t i = 0; i < e->count; ++i) {
        auto* element = e->at<cHtmlElement>(i);
        sum += static_cast<uint32_t>(element->width);
        // Heights are compared as unsigned numbers.
        if (static_cast<uint32_t>(element->height) > tallest) tallest = static_cast<uint32_t>(element->height);
    }
    width = static_cast<int32_t>(sum);
    height = static_cast<int32_t>(tallest);
}

cHtmlLine::~cHtmlLine() { destroy(elements); }

int32_t fullTitleLength(cHtmlLine* line) {
    // Summed in 64 bits, so that the clamp on return sees the true total.
    int64_t length = 0;
    for (int32_t i = 0; i < line->elements->count; ++i) {
        auto* element = line->elements->at<cHtmlElement>(i);
        // Pictures count for nothing here, just as joinTitle passes over them.
        if (element->kind == hkText) length += static_cast<int64_t>(std::strlen(static_cast<cHtmlText*>(element)->text));
    }
    return length > INT32_MAX ? INT32_MAX : static_cast<int32_t>(length);
}

char* joinTitle(cHtmlLine* line) {
    char buffer[maxTitleLength + 1];
    size_t used = 0;
    for (int32_t i = 0; i < line->elements->count && used < maxTitleLength; ++i) {
        auto* element = line->elements->at<cHtmlElement>(i);
        if (element->kind != hkText) continue;
        const char* t = static_cast<cHtmlText*>(element)->text;
        size_t n = std::strlen(t);
        // Cuts the last text to the room left: with 120 used and a text of 10, only 7 are copied,
        // used reaches 127 and the loop ends. The buffer's extra byte is for the terminator.
        if (n > maxTitleLength - used) n = maxTitleLength - used;
        std::memcpy(buffer + used, t, n);
        used += n;
    }
    buffer[used] = '\0';
    // The buffer is local, so the caller gets a heap copy to free.
    return newString(buffer);
}
