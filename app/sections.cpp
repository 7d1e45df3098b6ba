// The sections' table, in the order of the main menu's buttons.
#include "app/sections.h"

#include "app/commands.h"

namespace {

constexpr tSection sections[] = {
    {cmEditor, "ARTICLES\\blank2.htm", "ARTICLES\\editor.htm"},
    {cmArticles, "ARTICLES\\articles.htm", "ARTICLES\\article.#00"},
    {cmIviews, "ARTICLES\\iviews.htm", "ARTICLES\\iview.#00"},
    {cmChartz, "ARTICLES\\blank.htm", "ARTICLES\\chartz.htm"},
};

}  // namespace

const tSection* findSection(uint16_t command) {
    for (const tSection& s : sections)
        if (s.command == command) return &s;
    return nullptr;
}
